/*
 * Shows a message as rich text with links, measuring and painting it from a document of its own.
 * The constructor turns the text into segments and the segments into HTML, which QLabel holds as
 * its text. The size hints go through sizeForWidth and documentSize to measured(), which builds
 * the document on demand and keeps it with the recent sizes. Painting and hit testing use that
 * same document through shownArea, so both agree on where each character lies. QLabel still
 * handles links and holds the selection.
 */
#include "conversation/messages/message_text.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextFrame>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "core/ui/chats_text_styles.h"
#include "core/ui/desktop_text_selection_controls.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {

// Text and addresses are both escaped, so markup typed in a message shows as text; pre-wrap keeps
// runs of spaces.
QString html(const std::vector<TextSegment>& segments, const QColor& linkColor) {
  QString out;
  for (const auto& segment : segments) {
    const QString text = segment.text.toHtmlEscaped().replace('\n', QStringLiteral("<br>"));
    if (!segment.link) {
      out += text;
      continue;
    }
    // The three values go in with one arg call: in chained calls, the "%2" of an encoded "%2F" in
    // the address would be taken for a place marker.
    out += QStringLiteral("<a href=\"%1\" style=\"color:%2;text-decoration:none\">%3</a>")
               .arg(segment.link->toString(QUrl::FullyEncoded).toHtmlEscaped(), linkColor.name(),
                    text);
  }
  return QStringLiteral("<span style=\"white-space:pre-wrap\">%1</span>").arg(out);
}

// Stands for the document's own preferred width in the kept sizes.
constexpr int kPreferredWidth = -2;

}  // namespace

MessageText::MessageText(const QString& text, platform::UrlOpener& urlOpener, QWidget* parent)
    : QLabel(parent),
      _text(text),
      _segments(detectLinks(text, conversation::looseUrl(text))),
      _urlOpener(urlOpener) {
  const core::ui::MessageTextStyles styles(core::ui::appTheme());
  setFont(styles.message.font);
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, styles.message.color);
  setPalette(palette);
  setWordWrap(true);
  setTextFormat(Qt::RichText);
  setText(html(_segments, styles.messageLink.color));
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
  // With this off, QLabel emits linkActivated instead of opening the link itself, so a press goes
  // through the checks in openLink.
  setOpenExternalLinks(false);
  core::ui::DesktopTextSelectionControls::install(this);
  connect(this, &QLabel::linkActivated, this,
          [this](const QString& link) { openLink(QUrl(link)); });
}

void MessageText::openLink(const QUrl& link) {
  if (isOpenableLink(link) && _urlOpener.canOpen(link)) _urlOpener.openUrl(link);
}

QSize MessageText::sizeHint() const {
  // Polishing can change the font, so it comes before measuring.
  ensurePolished();
  return sizeForWidth(-1);
}

// A wrapped label is at least one line high and its longest word wide.
QSize MessageText::minimumSizeHint() const {
  ensurePolished();
  const QSize preferred = sizeForWidth(-1);
  // At width 0 the lines break wherever they can, which gives the longest word; at the greatest
  // width just the text's own line breaks remain.
  return {sizeForWidth(0).width(),
          std::min(sizeForWidth(QWIDGETSIZE_MAX).height(), preferred.height())};
}

int MessageText::heightForWidth(int width) const {
  return sizeForWidth(width).height();
}

// QLabel's measure: the text's size plus margin, indent and contents margins.
QSize MessageText::sizeForWidth(int width) const {
  // This raises -1 as well: a label with a minimum width is measured at that width, not in its
  // preferred shape.
  if (minimumWidth() > 0) width = std::max(width, minimumWidth());
  const QMargins margins = contentsMargins();
  int hextra = 2 * margin();
  int vextra = hextra;
  int indent = this->indent();
  // A negative indent means automatic, and adds nothing unless the label has a frame.
  if (indent < 0 && frameWidth()) indent = fontMetrics().horizontalAdvance(u'x') - 2 * margin();
  if (indent > 0) {
    const auto align = QStyle::visualAlignment(layoutDirection(), alignment());
    if (align & (Qt::AlignLeft | Qt::AlignRight)) hextra += indent;
    if (align & (Qt::AlignTop | Qt::AlignBottom)) vextra += indent;
  }
  hextra += margins.left() + margins.right();
  vextra += margins.top() + margins.bottom();
  int textWidth = -1;
  // With hextra at 10, width 300 gives 290, width 5 gives 0 and -1 asks for the preferred shape.
  // Without wrapping the text width stays -1.
  if (wordWrap()) textWidth = width >= 0 ? std::max(width - hextra, 0) : kPreferredWidth;
  return (documentSize(textWidth) + QSize(hextra, vextra)).expandedTo(minimumSize());
}

QSize MessageText::documentSize(int textWidth) const {
  QTextDocument& document = measured();
  const auto kept = std::find_if(_sizes.begin(), _sizes.end(), [textWidth](const auto& entry) {
    return entry.first == textWidth;
  });
  if (kept != _sizes.end()) {
    // Moves the size just used to the end, so the one dropped when the list is full is the one
    // unused for longest. The document is not laid out again here and may stand at another width.
    std::rotate(kept, kept + 1, _sizes.end());
    return _sizes.back().second;
  }
  if (textWidth == kPreferredWidth)
    document.adjustSize();
  else
    document.setTextWidth(textWidth);
  const QSizeF size = document.size();
  if (_sizes.size() == kKeptSizes) _sizes.erase(_sizes.begin());
  // Rounded up, 120.2 to 121, as a label narrower than its text could wrap one line more.
  return _sizes
      .emplace_back(textWidth, QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))))
      .second;
}

// Set up as QLabel sets up the document it shows.
QTextDocument& MessageText::measured() const {
  const QString text = this->text();
  const int shape = alignment().toInt() | (wordWrap() ? Qt::TextWordWrap : 0);
  // The font is not part of this test; changeEvent drops the document when it changes. The
  // returned reference holds until the next dropMeasures.
  if (_document && text == _measuredText && shape == _measuredShape) return *_document;
  dropMeasures();
  _measuredText = text;
  _measuredShape = shape;
  QTextDocument& document = _document.emplace();
  document.setUndoRedoEnabled(false);
  document.setDefaultFont(font());
  document.setHtml(text);
  QTextOption option = document.defaultTextOption();
  option.setAlignment(alignment());
  option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
  document.setDefaultTextOption(option);
  // The document's default margin would otherwise add to every measured size.
  QTextFrameFormat frame = document.rootFrame()->frameFormat();
  frame.setMargin(0);
  document.rootFrame()->setFrameFormat(frame);
  // Each line keeps its glyphs once laid out: the list repaints its rows on every scrolled frame.
  for (auto block = document.begin(); block != document.end(); block = block.next())
    block.layout()->setCacheEnabled(true);
  return document;
}

QRectF MessageText::shownArea(QTextDocument& document) const {
  const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  // Measuring leaves the document at the width last asked for, so it is set back before drawing or
  // hit testing. Setting it lays the text out again, hence the test.
  if (document.textWidth() != area.width()) document.setTextWidth(area.width());
  // Text 20 high in an area of 50 leaves 30: centred text moves down 15, bottom-aligned text 30.
  // Text taller than the area starts at its top.
  const qreal spare = std::max<qreal>(area.height() - document.size().height(), 0);
  qreal top = area.top();
  if (alignment() & Qt::AlignVCenter) top += spare / 2;
  if (alignment() & Qt::AlignBottom) top += spare;
  return {qreal(area.left()), top, qreal(area.width()), qreal(area.height())};
}

// QLabel's painting of a text label, with its selection drawn as its text control draws it.
void MessageText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  QTextDocument& document = measured();
  const QRect area = shownArea(document).toAlignedRect();
  QStyleOption option;
  option.initFrom(this);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette = option.palette;
  // The document draws plain text in the Text role, while the message colour was set on
  // WindowText, so the label's foreground colour is copied over.
  if (foregroundRole() != QPalette::Text && isEnabled())
    context.palette.setColor(QPalette::Text, context.palette.color(foregroundRole()));
  if (hasSelectedText()) {
    QAbstractTextDocumentLayout::Selection selection;
    // The selection's positions come from QLabel's own document; they fit this one because both
    // are read from the same HTML.
    selection.cursor = QTextCursor(&document);
    selection.cursor.setPosition(selectionStart());
    selection.cursor.setPosition(selectionStart() + int(selectedText().size()),
                                 QTextCursor::KeepAnchor);
    const auto group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    selection.format.setBackground(context.palette.brush(group, QPalette::Highlight));
    selection.format.setForeground(context.palette.brush(group, QPalette::HighlightedText));
    if (style()->styleHint(QStyle::SH_RichText_FullWidthSelection, &option, this))
      selection.format.setProperty(QTextFormat::FullWidthSelection, true);
    context.selections.append(selection);
  }
  painter.translate(area.topLeft());
  // Set after the translation, so the clip starts at the origin.
  painter.setClipRect(QRect(QPoint(), area.size()));
  document.documentLayout()->draw(&painter, context);
}

void MessageText::dropMeasures() const {
  _document.reset();
  _sizes.clear();
}

void MessageText::changeEvent(QEvent* event) {
  const auto type = event->type();
  // Dropped before QLabel reacts, so a size asked for during its handling is measured anew.
  if (type == QEvent::FontChange || type == QEvent::StyleChange) dropMeasures();
  QLabel::changeEvent(event);
}

QString MessageText::selectionText() const {
  return measured().toPlainText();
}

int MessageText::selectionOffsetAt(QPoint pos) const {
  QTextDocument& document = measured();
  const QRectF area = shownArea(document);
  // A fuzzy hit gives the nearest position for a point beside the text, so a drag past a line's
  // end still finds an offset.
  return document.documentLayout()->hitTest(QPointF(pos) - area.topLeft(), Qt::FuzzyHit);
}

void MessageText::setSelectionRange(int start, int end) {
  // An empty or reversed range counts as length 0 and clears the selection: 5 to 9 selects four
  // characters, 9 to 5 none.
  const int length = end > start ? end - start : 0;
  const int shownStart = hasSelectedText() ? selectionStart() : -1;
  // Nothing selected and nothing to select: returning here spares QLabel from setting up its own
  // document.
  if (length == 0 && shownStart < 0) return;
  if (shownStart == start && selectedText().size() == length) return;
  setSelection(start, length);
}

// The label follows the pointer for its links (and, outside a message list, its own selection);
// the list, further up, sees every press as well.
void MessageText::mousePressEvent(QMouseEvent* event) {
  QLabel::mousePressEvent(event);
  event->ignore();
}

void MessageText::mouseMoveEvent(QMouseEvent* event) {
  QLabel::mouseMoveEvent(event);
  event->ignore();
}

void MessageText::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  event->ignore();
}

// A double click passes on to the row, which answers it with a reply instead of selecting a word.
void MessageText::mouseDoubleClickEvent(QMouseEvent* event) {
  event->ignore();
}

}  // namespace lumra::conversation
