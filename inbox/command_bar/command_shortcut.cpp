/*
 * Compares key events with a shortcut's exact modifiers and supplies the key caps that depict it.
 */
#include "inbox/command_bar/command_shortcut.h"

#include <QKeySequence>

namespace lumra::inbox {

bool CommandShortcutActivator::matches(const QKeyEvent& event) const {
  if (event.isAutoRepeat() || event.key() != trigger) return false;
  // Equality rejects extra modifiers: with only Command asked for, Command+Shift+E does not match
  // E. The keypad flag is dropped so that keypad keys match too.
  return (event.modifiers() & ~Qt::KeypadModifier) == modifiers();
}

Qt::KeyboardModifiers CommandShortcutActivator::modifiers() const {
  Qt::KeyboardModifiers held;
  if (meta) held |= kCommandModifier;
  if (control) held |= Qt::MetaModifier;  // the Control key of a Mac keyboard
  if (shift) held |= Qt::ShiftModifier;
  if (alt) held |= Qt::AltModifier;
  return held;
}

std::vector<Qt::Key> CommandShortcutActivator::displayKeys() const {
  // A shortcut triggered by Command itself shows one cap, not two.
  if (meta && trigger != kCommandKey) return {kCommandKey, trigger};
  return {trigger};
}

QString keyLabel(Qt::Key key) {
  if (key == kCommandKey) return QStringLiteral("⌘");
  return QKeySequence(key).toString(QKeySequence::NativeText);
}

}  // namespace lumra::inbox
