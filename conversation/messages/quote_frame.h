#pragma once

#include <QWidget>

#include "conversation/messages/message_row_services.h"
#include "core/chat_model/message_sender.h"
#include "core/dialogs/rich_text_span.h"

namespace lumra::conversation {

// The frame of quoted and forwarded content: a blue bar at the left, the content inset.
class QuoteFrame final : public QWidget {
  Q_OBJECT
 public:
  static inline const QColor kAccent{0x2C, 0x77, 0xB0};
  static constexpr int kBar = 3;

  QuoteFrame(QWidget* content, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The quoted author's name in the accent, "Loading..." as a placeholder while it loads.
QWidget* quoteAuthorLine(MessageRowServices& services, const core::MessageSender& sender,
                         QWidget* parent);

// Quoted text: extra small, its first three lines, the third ending in "…" when more follow.
// Text from outside stays plain; `Qt::RichText` is for markup built from escaped pieces.
QWidget* quoteText(const QString& text, QWidget* parent, Qt::TextFormat format = Qt::PlainText);

// Quoted content as a messenger's own rich preview (pictures and styled pieces), drawn as
// rich text: the span must be built from escaped pieces. Extra small, at most three lines.
QWidget* quoteRichText(const core::RichTextSpan& span, QWidget* parent);

}  // namespace lumra::conversation
