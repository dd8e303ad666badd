/*
 * Stacks a message's attachment above its text in one column without outer margins, taking the
 * attachment over as a child.
 */
#include "conversation/messages/message_content.h"

#include <QVBoxLayout>

#include "conversation/messages/message_text.h"

namespace lumra::conversation {

MessageContent::MessageContent(const std::optional<QString>& text, QWidget* attachment,
                               platform::UrlOpener& urlOpener, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kGap);
  if (attachment) {
    attachment->setParent(this);
    attachment->setMaximumWidth(kMaxWidth);
    column->addWidget(attachment, 0, Qt::AlignLeft);
  }
  // Absent and empty text both leave _text null, so callers of text() must check the result.
  if (text && !text->isEmpty()) {
    _text = new MessageText(*text, urlOpener, this);
    _text->setMaximumWidth(kMaxWidth);
    column->addWidget(_text);
  }
}

}  // namespace lumra::conversation
