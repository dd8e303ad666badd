#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

#include "imessage/models/row.h"

namespace lumra::imessage {

// A file sent with a message: one row of the Messages database's `attachment` table.
struct AttachmentModel {
  std::int64_t rowId = 0;
  QString guid{};
  std::optional<QString> filePath{};  // may begin with "~"
  QString transferName{};             // the file's display name
  std::optional<QString> uti{};
  std::optional<QDateTime> createdDate{};
  std::optional<QDateTime> startDate{};
  std::optional<QString> mimeType{};
  std::int64_t transferState = 0;
  bool isOutgoing = false;
  std::optional<QByteArray> userInfo{};
  std::int64_t totalBytes = 0;
  std::optional<bool> isSticker{};
  std::optional<QByteArray> stickerUserInfo{};
  std::optional<QByteArray> attributionInfo{};
  std::optional<bool> hideAttachment{};
  std::optional<QString> originalGuid{};

  // "filename" must be present (it may be NULL); "transfer_name" must hold a value.
  static AttachmentModel fromRow(const Row& row);

  bool isAudio() const;
  bool isImage() const;
  // `filePath` with a leading "~" replaced by HOME (empty when HOME is not set).
  std::optional<QString> absolutePath() const;
  // "image", else "audio", else "file".
  QString attachmentType() const;

  bool operator==(const AttachmentModel&) const = default;
};

}  // namespace lumra::imessage
