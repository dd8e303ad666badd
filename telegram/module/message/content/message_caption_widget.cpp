/*
 * Lays out and paints formatted text with custom emoji widgets in it, and handles its links and
 * selection. setSpan flattens the pieces into one string plus lists of ranges, all indexed by
 * position in _text. layoutAt turns these into a cached QTextLayout that sizing, painting, emoji
 * placement and hit testing share. Mouse handlers ask hitTest what is under the pointer: a link is
 * opened here, an emoji view gets the event passed on, and the rest is left to the parent.
 */
#include "telegram/module/message/content/message_caption_widget.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLine>
#include <algorithm>

#include "core/ui/chats_text_styles.h"
#include "core/ui/theme.h"
#include "telegram/engine/text/formatted_text_style.h"
#include "telegram/module/message/content/custom_emoji_view.h"
#include "telegram/module/message/content/message_content_services.h"

namespace lumra::telegram {

namespace {

constexpr int kUnbounded = 99'999'999;
constexpr QChar kPlaceholder(QChar::Nbsp);

// TDLib's line breaks end lines of one paragraph here, which keeps the text one layout.
QString layoutText(const QString& text) {
  QString copy = text;
  // One character replaces one, so the text keeps its length and line breaks can be turned back
  // later.
  copy.replace(QLatin1Char('\n'), QChar::LineSeparator);
  return copy;
}

}  // namespace

namespace {
// Reads the theme on each call, so a new caption takes the styles current at that time.
TextSpan messageSpan(const nlohmann::json& caption) {
  return FormattedTextSpans::toSpan(
      caption, FormattedTextStyle::forMessage(core::ui::ChatsTextStyles(core::ui::appTheme())));
}
}  // namespace

MessageCaptionWidget::MessageCaptionWidget(const nlohmann::json& caption,
                                           const MessageContentServices& services,
                                           QWidget* parent)
    : MessageCaptionWidget(messageSpan(caption), services.emoji, services.urlOpener, parent) {}

void MessageCaptionWidget::setCaption(const nlohmann::json& caption) {
  setSpan(messageSpan(caption));
}

MessageCaptionWidget::MessageCaptionWidget(TextSpan span, CustomEmojiSource emoji,
                                           platform::UrlOpener& urlOpener, QWidget* parent)
    : QWidget(parent),
      _emoji(std::move(emoji)),
      _urlOpener(urlOpener),
      _font(core::ui::ChatsTextStyles(core::ui::appTheme()).message().message.font) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // Lets move events arrive with no button held, which the link cursor needs.
  setMouseTracking(true);
  setSpan(std::move(span));
}

MessageCaptionWidget::~MessageCaptionWidget() = default;

void MessageCaptionWidget::setSpan(TextSpan span) {
  // The old offsets refer to text that is about to go.
  _selectionStart = _selectionEnd = 0;
  qDeleteAll(_children);
  _children.clear();
  _placeholders.clear();
  _formats.clear();
  _lineHeights.clear();
  _text.clear();
  for (const auto& piece : span.children) {
    const int start = int(_text.size());
    QTextCharFormat format = piece.format;
    if (piece.customEmojiId) {
      // The layout gives an object replacement character no advance, so a no-break space
      // holds the place, widened to the emoji's side; the view draws over it.
      const QFontMetricsF metrics(format.font());
      format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
      // With an emoji side of 20 and a no-break space 4 wide, the spacing is 16, so the character
      // advances by exactly 20.
      format.setFontLetterSpacing(piece.emojiSize - metrics.horizontalAdvance(kPlaceholder));
      format.setForeground(Qt::transparent);
      auto* view = new CustomEmojiView(*piece.customEmojiId, piece.emojiSize, _emoji, this);
      // The caption decides which taps reach the view, and they end there.
      view->setAttribute(Qt::WA_TransparentForMouseEvents);
      view->setAttribute(Qt::WA_NoMousePropagation);
      _children.append(view);
      _placeholders.append({start, view});
      _text += kPlaceholder;
    } else {
      _text += layoutText(piece.text);
    }
    const int length = int(_text.size()) - start;
    _formats.append({start, length, format});
    // Pieces without a line height are left out, and their lines fall back to 100 percent.
    if (piece.lineHeight > 0) _lineHeights.append({start, start + length, piece.lineHeight});
  }
  // The cache is keyed by width alone, so new text has to clear it by hand.
  _layout.reset();
  _layoutWidth = -1;
  setAccessibleName(plainText());
  updateGeometry();
  // The new text may leave the widget's size as it was, and then no resize event would place the
  // new views.
  placeChildren();
  update();
}

// Goes by position and not by character, since the text may contain no-break spaces of its own.
bool MessageCaptionWidget::isPlaceholder(int position) const {
  return std::any_of(_placeholders.begin(), _placeholders.end(),
                     [&](const Placeholder& placeholder) { return placeholder.position == position; });
}

// Gives the accessible name: emoji places are left out, so its offsets do not match those in
// _text.
QString MessageCaptionWidget::plainText() const {
  QString plain;
  for (int i = 0; i < _text.size(); ++i)
    if (!isPlaceholder(i)) plain += _text[i] == QChar::LineSeparator ? QChar('\n') : _text[i];
  return plain;
}

// Rebuilds the layout when the width differs from the last one. The returned reference holds only
// until a call with another width or a new span, so use it at once.
const QTextLayout& MessageCaptionWidget::layoutAt(int maxWidth) const {
  if (_layout && _layoutWidth == maxWidth) return *_layout;
  _layout = std::make_unique<QTextLayout>(_text, _font);
  _layout->setFormats(_formats);
  QTextOption option(Qt::AlignLeft);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  _layout->setTextOption(option);
  qreal y = 0;
  qreal longest = 0;
  _layout->beginLayout();
  for (QTextLine line = _layout->createLine(); line.isValid(); line = _layout->createLine()) {
    line.setLineWidth(maxWidth);
    qreal percent = 100;
    const int start = line.textStart();
    const int end = start + line.textLength();
    // A line takes the largest percentage of the pieces that touch it. Starting from 100 means a
    // smaller value never squeezes a line.
    for (const auto& range : _lineHeights)
      if (range.start < end && start < range.end) percent = std::max(percent, range.percent);
    const qreal extra = line.height() * (percent - 100) / 100;
    line.setPosition(QPointF(0, y + extra / 2));
    y += line.height() + extra;
    longest = std::max(longest, line.naturalTextWidth());
  }
  _layout->endLayout();
  _layoutWidth = maxWidth;
  _layoutSize = QSizeF(longest, y);
  return *_layout;
}

QSize MessageCaptionWidget::layoutSize(int minWidth, int maxWidth) const {
  // Called for its effect on _layoutSize, which is measured for this width.
  layoutAt(maxWidth);
  // Rounded up, as a width of 120.3 cut to 120 could force another wrap. The clamp requires
  // minWidth to be no larger than maxWidth.
  const int width = std::clamp(int(std::ceil(_layoutSize.width())), minWidth, maxWidth);
  return {width, int(std::ceil(_layoutSize.height()))};
}

QSize MessageCaptionWidget::sizeHint() const {
  return layoutSize(minimumWidth(), std::min(maximumWidth(), kUnbounded));
}

int MessageCaptionWidget::heightForWidth(int width) const {
  return layoutSize(0, width).height();
}

void MessageCaptionWidget::resizeEvent(QResizeEvent*) {
  placeChildren();
}

void MessageCaptionWidget::placeChildren() {
  if (_placeholders.isEmpty()) return;
  // At least 1, so that a widget with no width yet still gets a usable layout.
  const QTextLayout& layout = layoutAt(std::max(1, width()));
  for (const auto& [position, view] : _placeholders) {
    const QTextLine line = layout.lineForTextPosition(position);
    if (!line.isValid()) continue;
    // Standing on the line's bottom.
    const qreal x = line.cursorToX(position);
    const qreal y = line.y() + line.height() - view->height();
    view->move(qRound(x), qRound(y));
  }
}

void MessageCaptionWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QList<QTextLayout::FormatRange> selections;
  // An empty selection adds no range, and the text is drawn plain.
  if (_selectionEnd > _selectionStart) {
    QTextCharFormat format;
    format.setBackground(palette().highlight());
    format.setForeground(palette().highlightedText());
    selections.append({_selectionStart, _selectionEnd - _selectionStart, format});
  }
  layoutAt(std::max(1, width())).draw(&painter, QPointF(0, 0), selections);
}

// Unlike plainText this keeps the emoji's no-break spaces, so the offsets from selectionOffsetAt
// index this string directly.
QString MessageCaptionWidget::selectionText() const {
  QString text = _text;
  return text.replace(QChar::LineSeparator, QLatin1Char('\n'));
}

int MessageCaptionWidget::selectionOffsetAt(QPoint pos) const {
  const QTextLayout& layout = layoutAt(std::max(1, width()));
  if (layout.lineCount() == 0) return 0;
  // The last line is the default, so a point below the text picks a position in that line.
  QTextLine line = layout.lineAt(layout.lineCount() - 1);
  for (int i = 0; i < layout.lineCount(); ++i) {
    // Only the bottom edge is tested: a point above the text, or in the gap between two lines,
    // goes to the line that follows.
    if (pos.y() < layout.lineAt(i).y() + layout.lineAt(i).height()) {
      line = layout.lineAt(i);
      break;
    }
  }
  return line.xToCursor(pos.x());
}

void MessageCaptionWidget::setSelectionRange(int start, int end) {
  // Skips the repaint when a drag reports the same range again.
  if (start == _selectionStart && end == _selectionEnd) return;
  _selectionStart = start;
  _selectionEnd = end;
  update();
}

// Finds the text, link or emoji view at a point. Text wins over a view, and a point past a line's
// end or between lines counts as neither unless a view covers it.
MessageCaptionWidget::Hit MessageCaptionWidget::hitTest(QPointF position) const {
  const QTextLayout& layout = layoutAt(std::max(1, width()));
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    if (position.y() < line.y() || position.y() >= line.y() + line.height()) continue;
    // The glyph whose box holds the position, if any.
    const int end = line.textStart() + line.textLength();
    for (int at = line.textStart(); at < end; ++at) {
      // In right-to-left text the next cursor position lies to the left, so the two edges are
      // ordered before comparing.
      const qreal left = line.cursorToX(at);
      const qreal right = line.cursorToX(at + 1);
      if (position.x() < std::min(left, right) || position.x() >= std::max(left, right)) continue;
      // An emoji's place is not text: both loops end and the views are tried below.
      if (isPlaceholder(at)) break;
      Hit hit{.text = true};
      for (const auto& range : _formats) {
        // Ranges are half open: start 5 and length 3 cover positions 5 to 7.
        if (at >= range.start && at < range.start + range.length && range.format.isAnchor())
          hit.href = range.format.anchorHref();
      }
      return hit;
    }
    break;
  }
  for (auto* child : _children)
    if (child->geometry().contains(position.toPoint())) return {.child = child};
  return {};
}

bool MessageCaptionWidget::forwardToChild(QMouseEvent* event) {
  const Hit hit = hitTest(event->position());
  if (!hit.child) return false;
  // A copy is needed because the position must be in the child's coordinates; scene and global
  // positions stay as they were.
  QMouseEvent forwarded(event->type(), hit.child->mapFrom(this, event->position()),
                        event->scenePosition(), event->globalPosition(), event->button(),
                        event->buttons(), event->modifiers());
  // Delivered before the call returns, so the event can live on the stack.
  QCoreApplication::sendEvent(hit.child, &forwarded);
  return true;
}

void MessageCaptionWidget::mousePressEvent(QMouseEvent* event) {
  const Hit hit = hitTest(event->position());
  // A press on a link is accepted but opens nothing yet. On plain text it is ignored, which passes
  // it to the parent widget.
  if (hit.href || forwardToChild(event))
    event->accept();
  else
    event->ignore();
}

void MessageCaptionWidget::mouseReleaseEvent(QMouseEvent* event) {
  const Hit hit = hitTest(event->position());
  if (hit.href) {
    // The link is looked up afresh at the point of release.
    FormattedTextSpans::openTapTarget(*hit.href, _urlOpener);
    event->accept();
    return;
  }
  // The event was not ignored, so it ends here and does not reach the parent.
  if (forwardToChild(event)) return;
  event->ignore();
}

void MessageCaptionWidget::mouseMoveEvent(QMouseEvent* event) {
  if (hitTest(event->position()).href)
    setCursor(Qt::PointingHandCursor);
  else
    unsetCursor();
  // Ignored even over a link, so that the parent still follows the pointer.
  event->ignore();
}

}  // namespace lumra::telegram
