/*
 * Shows a downloaded file as a tile, with one implementation for audio and documents that differ
 * only in a key and a log name. FileContentView drives it: the constructor puts up a spinner and
 * starts the download, and showFile later swaps the spinner, or an older tile, for a new one.
 */
#include "telegram/module/message/content/file_tile_message_content.h"

#include <QVBoxLayout>

#include "conversation/attachments/file_attachment.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/engine/text/td_text.h"
#include "telegram/module/message/content/shown_view.h"

namespace lumra::telegram {

FileTileMessageContent::FileTileMessageContent(MessageBubbleData data,
                                               const MessageContentServices& services,
                                               QString viewName, const char* field,
                                               QWidget* parent)
    : FileContentView(std::move(data), services, std::move(viewName),
                      ContentDownload::OnFailure::retry, OnChange::keepOldFile, parent),
      _field(field) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Virtual calls from this constructor stop at this class's versions, which is enough because
  // neither subclass overrides them.
  showPlaceholder();
  startDownload();
}

const nlohmann::json& FileTileMessageContent::mediaOf(const nlohmann::json& content) const {
  return td::objectField(content, _field);
}

std::int64_t FileTileMessageContent::fileIdOf(const nlohmann::json& content) const {
  // The key is used twice: with "document" the id comes from content.document.document.
  return td::idOf(td::objectField(mediaOf(content), _field));
}

// With keepOldFile the base class does not call this when the record changes, so the old tile
// stays up during a reload.
void FileTileMessageContent::showPlaceholder() {
  replaceShown(this, _shown, downloadSpinner(this));
}

void FileTileMessageContent::showFile(const QString& path) {
  const auto& media = mediaOf(_data.content);
  // The size belongs to the inner file record, while the name below is read from the outer media
  // record.
  const std::int64_t size = td::int64Field(td::objectField(media, _field), "size");
  replaceShown(this, _shown,
               new conversation::FileAttachment(services().urlOpener, path,
                                                td::textAt(media, {"file_name"}), size, this));
}

AudioMessageContent::AudioMessageContent(MessageBubbleData data,
                                         const MessageContentServices& services, QWidget* parent)
    : FileTileMessageContent(std::move(data), services, QStringLiteral("AudioMessageContent"),
                             "audio", parent) {}

DocumentMessageContent::DocumentMessageContent(MessageBubbleData data,
                                               const MessageContentServices& services,
                                               QWidget* parent)
    : FileTileMessageContent(std::move(data), services,
                             QStringLiteral("DocumentMessageContent"), "document", parent) {}

}  // namespace lumra::telegram
