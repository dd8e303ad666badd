/*
 * Paints one font glyph as a button that reacts to the mouse only when it was given an action.
 */
#include "conversation/panel/notes/note_field_icon.h"

#include <QPainter>

#include "core/assets/bootstrap_icons.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

NoteFieldIcon::NoteFieldIcon(const QString& iconName, std::function<void()> onPressed, bool muted,
                             QWidget* parent)
    : QAbstractButton(parent), _glyph(core::BootstrapIcons::app().glyph(iconName)), _muted(muted) {
  // Pressing the icon leaves the keyboard focus where it is, for example in the note being edited.
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(kIconSize, kIconSize);
  if (onPressed) {
    setCursor(Qt::PointingHandCursor);
    // The connection owns the callback, so it lives as long as the button.
    connect(this, &QAbstractButton::clicked, this,
            [onPressed = std::move(onPressed)] { onPressed(); });
  } else {
    // Without an action, presses pass through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
}

void NoteFieldIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(core::BootstrapIcons::app().font(kIconSize));
  painter.setPen(_muted ? core::ui::appTheme().colors.mutedForeground
                        : QColor::fromRgba(kLightColor));
  painter.drawText(rect(), Qt::AlignCenter, _glyph);
}

}  // namespace lumra::conversation
