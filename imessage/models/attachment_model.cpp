/*
 * Decodes an attachment row and answers simple questions about the file from its stored type and
 * path. No method touches the file itself, so neither its existence nor its content is checked.
 */
#include "imessage/models/attachment_model.h"

#include <QtGlobal>

namespace lumra::imessage {

AttachmentModel AttachmentModel::fromRow(const Row& row) {
  // The path is optional in the model, so the column's presence is checked separately from its
  // value.
  row.requireKey("filename");
  return {.rowId = row.requiredInteger("ROWID"),
          .guid = row.requiredText("guid"),
          .filePath = row.text("filename"),
          .transferName = row.requiredText("transfer_name"),
          .uti = row.text("uti"),
          .createdDate = row.time("created_date"),
          .startDate = row.time("start_date"),
          .mimeType = row.text("mime_type"),
          .transferState = row.integer("transfer_state").value_or(0),
          .isOutgoing = row.flag("is_outgoing").value_or(false),
          .userInfo = row.bytes("user_info"),
          .totalBytes = row.integer("total_bytes").value_or(0),
          .isSticker = row.flag("is_sticker"),
          .stickerUserInfo = row.bytes("sticker_user_info"),
          .attributionInfo = row.bytes("attribution_info"),
          .hideAttachment = row.flag("hide_attachment"),
          .originalGuid = row.text("original_guid")};
}

bool AttachmentModel::isAudio() const {
  // An absent uti equals neither text, so the answer is false.
  return uti == "com.apple.coreaudio-format" || uti == "com.apple.m4a-audio";
}

bool AttachmentModel::isImage() const {
  return mimeType && mimeType->startsWith("image");
}

std::optional<QString> AttachmentModel::absolutePath() const {
  if (!filePath) return std::nullopt;
  // Only the tilde is cut: with HOME "/Users/me", "~/Library/a.png" becomes
  // "/Users/me/Library/a.png". Other paths are returned unchanged, even relative ones.
  if (!filePath->startsWith('~')) return filePath;
  return qEnvironmentVariable("HOME") + filePath->mid(1);
}

QString AttachmentModel::attachmentType() const {
  // The image test comes first, so a MIME type starting with "image" wins over an audio uti.
  if (isImage()) return "image";
  if (isAudio()) return "audio";
  return "file";
}

}  // namespace lumra::imessage
