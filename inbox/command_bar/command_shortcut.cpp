#include "inbox/command_bar/command_shortcut.h"

#include <QKeySequence>

namespace lumra::inbox {

bool CommandShortcutActivator::matches(const QKeyEvent& event) const {
  if (event.isAutoRepeat() || event.key() != trigger) return false;
  const auto held = event.modifiers() & ~Qt::KeypadModifier;
  Qt::KeyboardModifiers wanted;
  if (meta) wanted |= kCommandModifier;
  if (control) wanted |= Qt::MetaModifier;  // the Control key of a Mac keyboard
  if (shift) wanted |= Qt::ShiftModifier;
  if (alt) wanted |= Qt::AltModifier;
  return held == wanted;
}

std::vector<Qt::Key> CommandShortcutActivator::displayKeys() const {
  if (meta && trigger != kCommandKey) return {kCommandKey, trigger};
  return {trigger};
}

QString keyLabel(Qt::Key key) {
  if (key == kCommandKey) return QStringLiteral("⌘");
  return QKeySequence(key).toString(QKeySequence::NativeText);
}

}  // namespace lumra::inbox
