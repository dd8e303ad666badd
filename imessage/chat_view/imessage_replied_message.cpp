/*
 * Turns a message into what its quote shows and wraps that in a widget. `QuotedMessage::of` works
 * out the text, the sender and the kind of preview; the constructor keeps the result, has
 * `previewOf` build the matching widget, and hands both on to a `UnifiedRepliedMessageWidget`,
 * along with the message's guid as its object id.
 */
#include "imessage/chat_view/imessage_replied_message.h"

#include <QLabel>
#include <QVBoxLayout>

#include "conversation/attachments/picture_view.h"
#include "conversation/messages/unified_replied_message_widget.h"
#include "core/assets/bootstrap_icons.h"
#include "core/ui/theme.h"

namespace lumra::imessage {

core::MessageSender messageSender(const MessageModel& message, const IMessageObjectId& dialogId,
                                  bool own) {
  if (own) return core::MessageMyProfileSender{};
  const QString handle = message.handle ? message.handle->id : QString::number(message.handleId);
  return core::MessageParticipantSender{IMessageObjectId(handle), dialogId};
}

namespace {

QWidget* previewOf(const QuotedMessage& quoted) {
  using Preview = QuotedMessage::Preview;
  const int picture = IMessageRepliedMessage::kPictureSize;
  switch (quoted.preview) {
    case Preview::none: return nullptr;
    case Preview::image: {
      auto* view = new conversation::PictureView(quoted.previewPath, {picture, picture}, 4);
      view->setFixedSize(picture, picture);
      return view;
    }
    case Preview::file: {
      auto* icon = new QLabel(core::BootstrapIcons::app().glyph("file-earmark"));
      icon->setFont(core::BootstrapIcons::app().font(IMessageRepliedMessage::kFileIconSize));
      return icon;
    }
  }
  return nullptr;
}

}  // namespace

QuotedMessage QuotedMessage::of(const MessageModel& message, const IMessageObjectId& dialogId) {
  QuotedMessage quoted{.text = message.universalText().value_or(QString()),
                       .sender = messageSender(message, dialogId, message.isFromMe.value_or(false)),
                       .previewPath = {}};
  // Points into `message.attachments`. Attachments without a local path are passed over, so a
  // missing picture followed by a present file gives the file preview.
  const AttachmentModel* first = nullptr;
  if (message.attachments) {
    for (const auto& attachment : *message.attachments)
      if (attachment.absolutePath()) {
        first = &attachment;
        break;
      }
  }
  if (!first) return quoted;
  // Audio gets no preview, but it still lends its kind to an empty text below.
  if (first->isImage()) {
    quoted.preview = Preview::image;
    quoted.previewPath = *first->absolutePath();
  } else if (!first->isAudio()) {
    quoted.preview = Preview::file;
  }
  if (quoted.text.isEmpty()) {
    // Only the first letter is raised: "video" would read "Video". An empty type leaves the text
    // empty, as `left` and `mid` of an empty string are empty.
    const QString type = first->attachmentType();
    quoted.text = type.left(1).toUpper() + type.mid(1);
  }
  return quoted;
}

IMessageRepliedMessage::IMessageRepliedMessage(
    conversation::MessageRowServices& services, const MessageModel& message,
    const IMessageObjectId& dialogId,
    core::ValueNotifier<conversation::CurrentMessageTheme>* rowTheme, QWidget* parent)
    : QWidget(parent), _quoted(QuotedMessage::of(message, dialogId)) {
  // Needs `_quoted`, which the initializer list has already filled.
  _preview = previewOf(_quoted);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new conversation::UnifiedRepliedMessageWidget(
      services, core::UnifiedObjectId(IMessageObjectId(message.guid)), _quoted.text,
      _quoted.sender, _preview, rowTheme, this));
}

}  // namespace lumra::imessage
