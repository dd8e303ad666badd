#include "conversation/text_fields/plain_text_height.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

namespace lumra::conversation {

int plainTextLineCount(const QPlainTextEdit& edit) {
  int lines = 0;
  for (auto block = edit.document()->begin(); block.isValid(); block = block.next())
    lines += qMax(1, block.layout() ? block.layout()->lineCount() : 1);
  return lines;
}

void fitPlainTextHeight(QPlainTextEdit& edit, int minLines, std::optional<int> maxLines) {
  int lines = qMax(minLines, plainTextLineCount(edit));
  if (maxLines) lines = qMin(lines, *maxLines);
  const auto margins = edit.contentsMargins();
  const int height = lines * edit.fontMetrics().lineSpacing() +
                     qRound(2 * edit.document()->documentMargin()) + margins.top() +
                     margins.bottom();
  if (edit.height() != height || edit.minimumHeight() != height) edit.setFixedHeight(height);
}

}  // namespace lumra::conversation
