#include "conversation/messages/message_text.h"

#include <QMouseEvent>
#include <algorithm>

#include "core/ui/chats_text_styles.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {

QString html(const std::vector<TextSegment>& segments, const QColor& linkColor) {
  QString out;
  for (const auto& segment : segments) {
    const QString text = segment.text.toHtmlEscaped().replace('\n', QStringLiteral("<br>"));
    if (!segment.link) {
      out += text;
      continue;
    }
    out += QStringLiteral("<a href=\"%1\" style=\"color:%2;text-decoration:none\">%3</a>")
               .arg(segment.link->toString(QUrl::FullyEncoded).toHtmlEscaped(), linkColor.name(),
                    text);
  }
  return QStringLiteral("<span style=\"white-space:pre-wrap\">%1</span>").arg(out);
}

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
  setOpenExternalLinks(false);
  connect(this, &QLabel::linkActivated, this,
          [this](const QString& link) { openLink(QUrl(link)); });
}

void MessageText::openLink(const QUrl& link) {
  if (isOpenableLink(link) && _urlOpener.canOpen(link)) _urlOpener.openUrl(link);
}

int MessageText::heightForWidth(int width) const {
  const auto kept = std::find_if(_heights.begin(), _heights.end(),
                                 [width](const auto& entry) { return entry.first == width; });
  if (kept != _heights.end()) return kept->second;
  if (_heights.size() == kKeptHeights) _heights.erase(_heights.begin());
  return _heights.emplace_back(width, QLabel::heightForWidth(width)).second;
}

void MessageText::changeEvent(QEvent* event) {
  const auto type = event->type();
  if (type == QEvent::FontChange || type == QEvent::StyleChange ||
      type == QEvent::ContentsRectChange)
    _heights.clear();
  QLabel::changeEvent(event);
}

// Pressing and dragging selects text; a double click passes on to the row, which answers it
// with a reply instead of selecting a word.
void MessageText::mouseDoubleClickEvent(QMouseEvent* event) {
  event->ignore();
}

}  // namespace lumra::conversation
