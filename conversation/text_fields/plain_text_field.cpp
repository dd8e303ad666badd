#include "conversation/text_fields/plain_text_field.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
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

namespace {

struct WrappedLines {
  int count = 0;
  int lineHeight = 0;
};

// Lays the text out here at the editor's width rather than reading the editor's own layout: that
// one is lazy and lags a resize until the editor is shown, so a field filled before it appears
// would be fitted to stale line counts.
WrappedLines wrapLines(const QPlainTextEdit& edit) {
  const auto* document = edit.document();
  const qreal width = edit.contentsRect().width() - 2 * document->documentMargin();
  WrappedLines lines;
  for (auto block = document->begin(); block.isValid(); block = block.next()) {
    QTextLayout layout(block.text(), document->defaultFont());
    layout.setTextOption(document->defaultTextOption());
    layout.beginLayout();
    int count = 0;
    for (auto line = layout.createLine(); line.isValid(); line = layout.createLine(), ++count) {
      line.setLeadingIncluded(true);
      line.setLineWidth(width);
      if (lines.lineHeight == 0) lines.lineHeight = qCeil(line.height());
    }
    layout.endLayout();
    lines.count += qMax(1, count);
  }
  return lines;
}

}  // namespace

void fitPlainTextHeight(QPlainTextEdit& edit, int minLines, std::optional<int> maxLines) {
  const auto laidOut = wrapLines(edit);
  int lines = qMax(minLines, laidOut.count);
  if (maxLines) lines = qMin(lines, *maxLines);
  // The scroll bar only shows once the text outgrows the field.
  edit.setVerticalScrollBarPolicy(lines < laidOut.count ? Qt::ScrollBarAsNeeded
                                                        : Qt::ScrollBarAlwaysOff);
  const auto margins = edit.contentsMargins();
  const int height = lines * laidOut.lineHeight + qRound(2 * edit.document()->documentMargin()) +
                     margins.top() + margins.bottom();
  if (edit.height() != height || edit.minimumHeight() != height) edit.setFixedHeight(height);
}

}  // namespace lumra::conversation
