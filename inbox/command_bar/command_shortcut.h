#pragma once

#include <QKeyEvent>
#include <QString>
#include <vector>

namespace lumra::inbox {

// Qt's name for the Command key: on macOS Qt reports Command as the control modifier.
inline constexpr Qt::KeyboardModifier kCommandModifier = Qt::ControlModifier;
inline constexpr Qt::Key kCommandKey = Qt::Key_Control;

// One trigger key with its modifiers; never fires on auto-repeat.
struct CommandShortcutActivator {
  Qt::Key trigger;
  bool control = false;
  bool shift = false;
  bool alt = false;
  bool meta = true;  // the Command key

  bool matches(const QKeyEvent& event) const;
  // The modifiers the shortcut holds down, in Qt's terms.
  Qt::KeyboardModifiers modifiers() const;
  // The key caps a palette row shows: the Command key first when it is held, then the trigger.
  // The other modifiers are not shown.
  std::vector<Qt::Key> displayKeys() const;

  bool operator==(const CommandShortcutActivator&) const = default;
};

// The label of a key cap: "⌘" for the Command key, else the key's own text ("E", "/", ".").
QString keyLabel(Qt::Key key);

}  // namespace lumra::inbox
