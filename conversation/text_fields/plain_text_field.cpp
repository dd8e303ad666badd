/*
 * Gives plain text editors a shared style, a length limit and a height that follows their wrapped
 * text. The height comes from a layout made just for measuring: wrapLines counts the lines at a
 * width, plainTextFitForWidth clamps the count and turns it into pixels, and fitPlainTextHeight
 * applies the result to the editor.
 */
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

// With a limit of 1000, a text of 1003 and the caret at 503, over is 3 and characters 500 to 502
// go. With the caret at 1, keepFrom stops at 0 and the cut also takes two characters after the
// caret.
void enforcePlainTextMaxLength(QPlainTextEdit& edit, int maxLength) {
  // characterCount includes the document's closing paragraph separator, hence the 1 taken off.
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

// Lays the text out here at the given width rather than reading the editor's own layout: that
// one is lazy and lags a resize until the editor is shown, and it only knows the current width.
WrappedLines wrapLines(const QPlainTextEdit& edit, int width) {
  const auto* document = edit.document();
  // Takes off what the frame and side margins use now: an editor 300 px wide with a 290 px
  // contents rect, asked about 200 px, wraps at 190 when the document margin is 0.
  const qreal textWidth =
      width - (edit.width() - edit.contentsRect().width()) - 2 * document->documentMargin();
  WrappedLines lines;
  for (auto block = document->begin(); block.isValid(); block = block.next()) {
    QTextLayout layout(block.text(), document->defaultFont());
    layout.setTextOption(document->defaultTextOption());
    layout.beginLayout();
    int count = 0;
    for (auto line = layout.createLine(); line.isValid(); line = layout.createLine(), ++count) {
      line.setLeadingIncluded(true);
      // The width must be set before the next createLine, which goes on where this line ended, and
      // before the height is read.
      line.setLineWidth(textWidth);
      if (lines.lineHeight == 0) lines.lineHeight = qCeil(line.height());
    }
    layout.endLayout();
    lines.count += qMax(1, count);
  }
  return lines;
}

}  // namespace

// Twelve lines of 17 px with a maximum of 10 and margins of 4 above and below give 10 * 17 + 8 =
// 178 px, and scrolls is true because 10 is less than 12.
PlainTextFit plainTextFitForWidth(const QPlainTextEdit& edit, int width, int minLines,
                                  std::optional<int> maxLines) {
  const auto laidOut = wrapLines(edit, width);
  int lines = qMax(minLines, laidOut.count);
  if (maxLines) lines = qMin(lines, *maxLines);
  const auto margins = edit.contentsMargins();
  return {lines * laidOut.lineHeight + qRound(2 * edit.document()->documentMargin()) +
              margins.top() + margins.bottom(),
          lines < laidOut.count};
}

void fitPlainTextHeight(QPlainTextEdit& edit, int minLines, std::optional<int> maxLines) {
  const auto fit = plainTextFitForWidth(edit, edit.width(), minLines, maxLines);
  // The scroll bar only shows once the text outgrows the field.
  edit.setVerticalScrollBarPolicy(fit.scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  // The minimum is compared too, since an editor may have the right height by chance without being
  // fixed to it.
  if (edit.height() != fit.height || edit.minimumHeight() != fit.height)
    edit.setFixedHeight(fit.height);
}

}  // namespace lumra::conversation
