/*
 * Builds a notification's texts from the dialog and the message alone, without any state. Each
 * function tries its sources in order and ends with a fallback, so the caller has no missing value
 * to handle.
 */
#include "features/notifications/notification_text.h"

namespace lumra::features {

namespace {

QString attachmentWord(core::NewMessageAttachmentType type, bool singular) {
  switch (type) {
    case core::NewMessageAttachmentType::image:
      return singular ? QStringLiteral("Image") : QStringLiteral("Images");
    case core::NewMessageAttachmentType::audio:
      return singular ? QStringLiteral("Audio") : QStringLiteral("Audios");
    case core::NewMessageAttachmentType::file:
      // Leaves the switch for the shared return below, which also covers a value without a case.
      break;
  }
  return singular ? QStringLiteral("File") : QStringLiteral("Files");
}

// 1, 21 and 101 take the singular; 11 and 2 the plural.
bool takesSingular(std::size_t count) {
  return count % 10 == 1 && count % 100 != 11;
}

}  // namespace

QString notificationTitle(const core::UnifiedDialogEntity& dialog) {
  if (const auto& info = dialog.primaryInfo()) {
    if (auto title = info->title()) return *title;
  }
  return core::enumName(dialog.id().messengerId());
}

QString notificationBody(const core::NewMessageData& message, bool isGroup) {
  std::optional<QString> body;
  if (message.text && !message.text->trimmed().isEmpty()) {
    body = *message.text;
  } else if (!message.attachments.empty()) {
    const auto count = message.attachments.size();
    // Only the first attachment names the kind: an image followed by a file gives "Attachment: 2
    // Images".
    body = QStringLiteral("Attachment: %1 %2")
               .arg(count)
               .arg(attachmentWord(message.attachments.front().type, takesSingular(count)));
  }
  // A blank text counts as present here, so a group message with a blank text and one image gets
  // the sender's name before "Attachment: 1 Image".
  if (body && isGroup && message.senderName && message.text)
    body = *message.senderName + QStringLiteral(": ") + *body;
  if (body) return *body;
  // Reached without attachments: a blank or empty text is returned unchanged, and a missing one
  // gives the fixed words.
  return message.text ? *message.text : QStringLiteral("New Message");
}

}  // namespace lumra::features
