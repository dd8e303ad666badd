#include "conversation/text_fields/unfocuser.h"

#include <QKeyEvent>

namespace lumra::conversation {

namespace {

bool isUnfocusKey(int key) {
  return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

}  // namespace

Unfocuser::Unfocuser(QWidget* field) : QObject(field), _field(field) {
  field->installEventFilter(this);
}

bool Unfocuser::eventFilter(QObject* watched, QEvent* event) {
  // The override keeps a window's default button or a shortcut from taking the key first.
  const auto type = event->type();
  if (watched != _field || (type != QEvent::KeyPress && type != QEvent::ShortcutOverride))
    return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (!isUnfocusKey(key->key()) || !_field->hasFocus()) return false;
  if (type == QEvent::ShortcutOverride) {
    key->accept();
    return true;
  }
  _field->clearFocus();
  return true;
}

}  // namespace lumra::conversation
