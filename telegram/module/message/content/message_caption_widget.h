#pragma once

#include <QList>
#include <QTextLayout>
#include <QWidget>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "conversation/message_list/selection_hook.h"
#include "telegram/engine/text/formatted_text_spans.h"

namespace lumra::platform {
class UrlOpener;
}

namespace lumra::telegram {

class CustomEmojiView;
struct MessageContentServices;

// The caption of a photo, video or animation: one rich text laid out by hand, its custom
// emoji as views standing on placeholders in the text. A tap goes to the link under the glyph
// first, then to the emoji view there. Its accessible name is the caption's plain text. Its text
// joins the message list's selection; presses on the rest of it pass on to the list.
// GUI thread only.
class MessageCaptionWidget final : public QWidget, public conversation::SelectionHook {
  Q_OBJECT
 public:
  // What a position hits: the text (and the link there, if any) or an inline view.
  struct Hit {
    bool text = false;
    std::optional<QString> href;
    QWidget* child = nullptr;
  };

  // A TDLib formattedText in the message text style.
  MessageCaptionWidget(const nlohmann::json& caption, const MessageContentServices& services,
                       QWidget* parent = nullptr);
  MessageCaptionWidget(TextSpan span, CustomEmojiSource emoji, platform::UrlOpener& urlOpener,
                       QWidget* parent = nullptr);
  ~MessageCaptionWidget() override;

  void setSpan(TextSpan span);
  // A TDLib formattedText in the message text style.
  void setCaption(const nlohmann::json& caption);
  QString plainText() const;
  const QList<CustomEmojiView*>& inlineChildren() const { return _children; }
  Hit hitTest(QPointF position) const;

  // The longest line's width by the text's height, within the given widths; a caption
  // narrower than `minWidth` is widened to it.
  QSize layoutSize(int minWidth, int maxWidth) const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, 0}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

  QWidget* selectionView() override { return this; }
  // Line breaks as new lines; an emoji's place as the no-break space that holds it.
  QString selectionText() const override;
  int selectionOffsetAt(QPoint pos) const override;
  void setSelectionRange(int start, int end) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  struct Placeholder {
    int position;
    CustomEmojiView* view;
  };
  // Lays the text out within `maxWidth` and keeps the layout for painting and hit tests.
  const QTextLayout& layoutAt(int maxWidth) const;
  void placeChildren();
  bool isPlaceholder(int position) const;
  bool forwardToChild(QMouseEvent* event);

  CustomEmojiSource _emoji;
  platform::UrlOpener& _urlOpener;
  QFont _font;
  QString _text;
  QList<QTextLayout::FormatRange> _formats;
  // Proportional line heights (percent) of the text's ranges that set one.
  struct LineHeight {
    int start;
    int end;
    qreal percent;
  };
  QList<LineHeight> _lineHeights;
  QList<Placeholder> _placeholders;
  QList<CustomEmojiView*> _children;
  mutable std::unique_ptr<QTextLayout> _layout;
  mutable int _layoutWidth = -1;
  mutable QSizeF _layoutSize;
  int _selectionStart = 0;
  int _selectionEnd = 0;
};

}  // namespace lumra::telegram
