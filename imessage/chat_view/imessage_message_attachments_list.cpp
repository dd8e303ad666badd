/*
 * Builds a column with one left-aligned widget per attachment, chosen by what the attachment is.
 * The constructor passes each one to entryOf, which is static and so can be used without a list;
 * what it returns has no parent until addWidget places it in the layout.
 */
#include "imessage/chat_view/imessage_message_attachments_list.h"

#include <QVBoxLayout>

#include "conversation/attachments/audio_attachment.h"
#include "conversation/attachments/file_attachment.h"
#include "conversation/attachments/file_image_attachment.h"
#include "core/ui/text_style.h"
#include "core/ui/theme.h"

namespace lumra::imessage {

namespace {
QWidget* note(const QString& text) {
  return core::ui::makeLabel(text, core::ui::TextSize::xs, core::ui::appTheme().colors.mutedForeground,
                             nullptr);
}
}  // namespace

IMessageMessageAttachmentsList::IMessageMessageAttachmentsList(
    platform::UrlOpener& urlOpener, const std::vector<AttachmentModel>& attachments,
    QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  for (const auto& attachment : attachments)
    column->addWidget(entryOf(urlOpener, attachment), 0, Qt::AlignLeft);
}

QWidget* IMessageMessageAttachmentsList::entryOf(platform::UrlOpener& urlOpener,
                                                 const AttachmentModel& attachment) {
  const auto path = attachment.absolutePath();
  // Checked first because the widgets below dereference the path.
  if (!path) return note(kNotDownloaded);
  if (attachment.isImage()) return new conversation::FileImageAttachment(*path);
  if (attachment.isAudio()) return new conversation::AudioAttachment(*path);
  // Tested after the image and audio checks, so a sticker that is an image still shows as a
  // picture. An unset isSticker counts as false and leads to a file tile.
  if (attachment.isSticker.value_or(false)) return note(kStickersNotSupported);
  return new conversation::FileAttachment(urlOpener, *path, attachment.transferName,
                                          attachment.totalBytes);
}

}  // namespace lumra::imessage
