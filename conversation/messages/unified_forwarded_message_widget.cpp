#include "conversation/messages/unified_forwarded_message_widget.h"

#include <QVBoxLayout>

#include "conversation/messages/quote_frame.h"

namespace lumra::conversation {

UnifiedForwardedMessageWidget::UnifiedForwardedMessageWidget(MessageRowServices& services,
                                                             std::optional<QString> messageSpan,
                                                             core::MessageSender sender,
                                                             QWidget* attachmentPreview,
                                                             QWidget* parent)
    : QWidget(parent) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(quoteAuthorLine(services, sender, body), 0, Qt::AlignLeft);
  // Wrapping children fill the box: a layout measures an aligned child's height at the full
  // width but places it at its own narrower one, which cut its lower lines off.
  if (attachmentPreview) column->addWidget(attachmentPreview);
  if (messageSpan) column->addWidget(quoteText(*messageSpan, body));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QuoteFrame(body, this));
}

}  // namespace lumra::conversation
