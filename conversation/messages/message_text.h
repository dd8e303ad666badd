#pragma once

#include <QLabel>

#include "conversation/messages/message_links.h"
#include "platform/url_opener/url_opener.h"

namespace lumra::conversation {

// A message's text in the chat's message style, its web and e-mail addresses drawn as links
// that open when pressed and the platform can open them. The text is fixed for the view's life.
class MessageText final : public QLabel {
  Q_OBJECT
 public:
  MessageText(const QString& text, platform::UrlOpener& urlOpener, QWidget* parent = nullptr);

  const QString& messageText() const { return _text; }
  bool looseUrl() const { return conversation::looseUrl(_text); }
  const std::vector<TextSegment>& segments() const { return _segments; }
  // Opens web and e-mail links the platform can open; anything else does nothing.
  void openLink(const QUrl& link);

  // Kept per width until the font, style or margins change: QLabel lays its document out
  // twice for every height asked, and the list asks the same few widths again and again.
  int heightForWidth(int width) const override;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  static constexpr size_t kKeptHeights = 4;

  QString _text;
  std::vector<TextSegment> _segments;
  platform::UrlOpener& _urlOpener;
  // (width, height), the latest last.
  mutable std::vector<std::pair<int, int>> _heights;
};

}  // namespace lumra::conversation
