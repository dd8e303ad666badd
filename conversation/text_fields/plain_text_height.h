#pragma once

#include <optional>

class QPlainTextEdit;

namespace lumra::conversation {

// Keeps `edit` as tall as its laid-out lines, at least `minLines` and at most `maxLines` (none:
// unbounded); beyond that it scrolls.
void fitPlainTextHeight(QPlainTextEdit& edit, int minLines, std::optional<int> maxLines);

// The number of laid-out lines of `edit`'s text, wrapped lines counted.
int plainTextLineCount(const QPlainTextEdit& edit);

}  // namespace lumra::conversation
