#pragma once

#include <QWidget>
#include <vector>

#include "imessage/models/attachment_model.h"

namespace lumra::platform {
class UrlOpener;
}

namespace lumra::imessage {

// A message's attachments in a column, in the record's order: pictures, audio with its player
// and files as tiles; a note for a file not on this Mac and for a sticker that is no picture.
class IMessageMessageAttachmentsList final : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kNotDownloaded = QStringLiteral("Attachment not downloaded");
  static inline const QString kStickersNotSupported =
      QStringLiteral("Stickers are not supported yet");

  IMessageMessageAttachmentsList(platform::UrlOpener& urlOpener,
                                 const std::vector<AttachmentModel>& attachments,
                                 QWidget* parent = nullptr);

  // The view of one attachment.
  static QWidget* entryOf(platform::UrlOpener& urlOpener, const AttachmentModel& attachment);
};

}  // namespace lumra::imessage
