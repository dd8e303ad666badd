#include "conversation/text_fields/plain_text_field.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>

#include "core/ui/smart_punctuation.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

void applyPlainTextFieldStyle(QPlainTextEdit& edit, const QFont& font) {
  edit.setFrameShape(QFrame::NoFrame);
  edit.setFont(font);
  edit.setCursorWidth(1);
  edit.setTabChangesFocus(true);
  edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit.document()->setDocumentMargin(0);
  edit.setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: %1; }")
                         .arg(core::ui::appTheme().colors.foreground.name()));
  core::ui::enableSmartPunctuation(&edit);
}

void enforcePlainTextMaxLength(QPlainTextEdit& edit, int maxLength) {
  const auto over = edit.document()->characterCount() - 1 - maxLength;
  if (over <= 0) return;
  auto cursor = edit.textCursor();
  const int keepFrom = qMax(0, cursor.position() - over);
  cursor.setPosition(keepFrom);
  cursor.setPosition(keepFrom + over, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  edit.setTextCursor(cursor);
}

int plainTextLineCount(const QPlainTextEdit& edit) {
  int lines = 0;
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
  const int lineHeight = layout && layout->lineCount() > 0 ? qCeil(layout->lineAt(0).height())
                                                           : edit.fontMetrics().lineSpacing();
  const auto margins = edit.contentsMargins();
  const int height = lines * lineHeight + qRound(2 * edit.document()->documentMargin()) +
                     margins.top() + margins.bottom();
  if (edit.height() != height || edit.minimumHeight() != height) edit.setFixedHeight(height);
}

}  // namespace lumra::conversation
