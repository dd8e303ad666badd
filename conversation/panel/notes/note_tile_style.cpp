/*
 * Gives note and reminder fields their shared look: a font from the theme, and a style sheet with
 * the text colour on a transparent background.
 */
#include "conversation/panel/notes/note_tile_style.h"

#include <QPlainTextEdit>

#include "core/ui/theme.h"

namespace lumra::conversation {

QFont noteTextFont() {
  return core::ui::appTheme().typography.font(core::ui::TextSize::sm);
}

void applyNoteTextColor(QPlainTextEdit& editor) {
  editor.setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: %1; }")
                           .arg(QColor::fromRgba(kNoteTextColor).name()));
}

}  // namespace lumra::conversation
