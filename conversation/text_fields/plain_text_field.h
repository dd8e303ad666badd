#pragma once

#include <optional>

class QFont;
class QPlainTextEdit;

namespace lumra::conversation {

// The look the text fields share: no frame, no fill, the theme's foreground in `font`, a caret
// 1 px wide, smart dashes and quotes.
void applyPlainTextFieldStyle(QPlainTextEdit& edit, const QFont& font);

struct PlainTextFit {
  int height = 0;
  bool scrolls = false;  // more lines than fit in `height`
};

// How tall `edit` is when `width` wide and as tall as its wrapped lines, at least `minLines` and
// at most `maxLines` (none: unbounded); beyond that it scrolls.
PlainTextFit plainTextFitForWidth(const QPlainTextEdit& edit, int width, int minLines,
                                  std::optional<int> maxLines);

// Fixes `edit`'s height to that fit at its current width.
void fitPlainTextHeight(QPlainTextEdit& edit, int minLines, std::optional<int> maxLines);

// Keeps `edit`'s text to `maxLength` characters: what went in last, just before the caret,
// gives way.
void enforcePlainTextMaxLength(QPlainTextEdit& edit, int maxLength);

}  // namespace lumra::conversation
