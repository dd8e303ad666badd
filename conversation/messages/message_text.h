#pragma once

#include <QLabel>
#include <QTextDocument>
#include <optional>

#include "conversation/message_list/selection_hook.h"
#include "conversation/messages/message_links.h"
#include "platform/url_opener/url_opener.h"

namespace lumra::conversation {

// A message's text in the chat's message style, its web and e-mail addresses drawn as links
// that open when pressed and the platform can open them. The text is fixed for the view's life.
// In a message list it joins the list's selection: presses pass on to the list. It opens no menu
// of its own, so a right click reaches the row's. It is drawn as QLabel draws it, but from the
// document it is measured with: the label's own document is read from the text only once the
// pointer or a selection reaches it, so a row shown costs one reading of its text, not two.
class MessageText final : public QLabel, public SelectionHook {
  Q_OBJECT
 public:
  MessageText(const QString& text, platform::UrlOpener& urlOpener, QWidget* parent = nullptr);

  const QString& messageText() const { return _text; }
  bool looseUrl() const { return conversation::looseUrl(_text); }
  const std::vector<TextSegment>& segments() const { return _segments; }
  // Opens web and e-mail links the platform can open; anything else does nothing.
  void openLink(const QUrl& link);

  // The label's own hints, from a document of our own laid out once per width and kept until
  // the text, font, style or margins change: QLabel lays its document out twice for every size
  // it measures, about eight times for its hints, and the list asks the same few widths again.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  int heightForWidth(int width) const override;

  QWidget* selectionView() override { return this; }
  QString selectionText() const override;
  int selectionOffsetAt(QPoint pos) const override;
  void setSelectionRange(int start, int end) override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The three sizes of the hints and a few widths the list asks.
  static constexpr size_t kKeptSizes = 8;

  // What QLabel gives for a label this wide; -1 asks its preferred shape.
  QSize sizeForWidth(int width) const;
  // The laid-out text's size with the lines broken at `textWidth`: -1 breaks none, and -2 asks
  // the document's preferred shape.
  QSize documentSize(int textWidth) const;
  QTextDocument& measured() const;
  // Where the label draws `document`, laid out at the label's width: inside its margins,
  // placed in the height left over by the vertical alignment.
  QRectF shownArea(QTextDocument& document) const;
  void dropMeasures() const;

  QString _text;
  std::vector<TextSegment> _segments;
  platform::UrlOpener& _urlOpener;
  // The document and sizes are for this text, alignment and wrapping: another set since drops
  // them.
  mutable QString _measuredText;
  mutable int _measuredShape = 0;
  mutable std::optional<QTextDocument> _document;
  // (text width, size), the latest last.
  mutable std::vector<std::pair<int, QSize>> _sizes;
};

}  // namespace lumra::conversation
