/*
 * Prepares outgoing Telegram messages: a plain text gets its TDLib JSON built here, while an
 * album's ready contents are checked for count and kind before the object exists.
 */
#include "telegram/module/tg_message_dto.h"

#include <algorithm>
#include <stdexcept>

namespace lumra::telegram {

nlohmann::json inputMessageText(const QString& text) {
  return {{"@type", "inputMessageText"},
          {"text",
           {{"@type", "formattedText"},
            {"text", text.toStdString()},
            {"entities", nlohmann::json::array()}}},
          {"link_preview_options", nullptr},
          {"clear_draft", true}};
}

const std::vector<std::string> TgMessageAlbumDTO::contentTypes{
    "inputMessageAudio", "inputMessageDocument", "inputMessagePhoto", "inputMessageVideo"};

TgMessageAlbumDTO::TgMessageAlbumDTO(std::vector<nlohmann::json> contents,
                                     core::UnifiedObjectId dialogId,
                                     std::optional<core::UnifiedObjectId> replyTo)
    : SendMessageDTO(std::move(dialogId), std::move(replyTo)), contents(std::move(contents)) {
  // Reads `this->contents` because the parameter of the same name has already been moved from. Ten
  // contents pass, eleven throw.
  if (this->contents.size() > 10)
    throw std::invalid_argument("Maximum number of messages in album is 10");
  if (this->contents.size() < 2)
    throw std::invalid_argument("Minimum number of messages in album is 2");
  for (const auto& content : this->contents) {
    // A content without "@type" matches no admitted kind and is refused like an unknown one.
    const std::string type = content.value("@type", "");
    if (std::find(contentTypes.begin(), contentTypes.end(), type) == contentTypes.end())
      throw std::invalid_argument("Invalid content type in album");
  }
}

}  // namespace lumra::telegram
