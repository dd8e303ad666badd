#pragma once

#include <QColor>
#include <QFont>

class QPlainTextEdit;

namespace lumra::conversation {

// How fast a note's trailing icons fade in and out under the pointer.
inline constexpr int kNoteFadeMs = 50;
// The light grey of note and reminder texts.
inline constexpr QRgb kNoteTextColor = 0xFFDEDEDE;

// The theme's small text, which notes and reminders are written in.
QFont noteTextFont();
// Writes the field's text in the notes' light grey.
void applyNoteTextColor(QPlainTextEdit& editor);

}  // namespace lumra::conversation
