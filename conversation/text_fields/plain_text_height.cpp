/*
 * Sizes an editor from the lines its own layout currently holds, so the result is only as fresh as
 * that layout.
 */
#include "conversation/text_fields/plain_text_height.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>

namespace lumra::conversation {

int plainTextLineCount(const QPlainTextEdit& edit) {
  int lines = 0;
  // A block that has not been laid out reports no lines and still counts as one.
  for (auto block = edit.document()->begin(); block.isValid(); block = block.next())
    lines += qMax(1, block.layout() ? block.layout()->lineCount() : 1);
  return lines;
}

void fitPlainTextHeight(QPlainTextEdit& edit, int minLines, std::optional<int> maxLines) {
  const int laidOut = plainTextLineCount(edit);
  int lines = qMax(minLines, laidOut);
  if (maxLines) lines = qMin(lines, *maxLines);
  // The scroll bar only shows once the text outgrows the field.
  edit.setVerticalScrollBarPolicy(lines < laidOut ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  const auto first = edit.document()->firstBlock();
  const auto* layout = first.layout();
  // The first line's height stands for all lines; before any layout exists the font's line spacing
  // takes its place.
  const int lineHeight = layout && layout->lineCount() > 0 ? qCeil(layout->lineAt(0).height())
                                                           : edit.fontMetrics().lineSpacing();
  const auto margins = edit.contentsMargins();
  const int height = lines * lineHeight + qRound(2 * edit.document()->documentMargin()) +
                     margins.top() + margins.bottom();
  // Skipped when the height is already fixed at this value, which spares a needless geometry
  // update.
  if (edit.height() != height || edit.minimumHeight() != height) edit.setFixedHeight(height);
}

}  // namespace lumra::conversation
