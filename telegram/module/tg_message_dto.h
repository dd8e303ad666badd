#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/chat_model/send_message_dto.h"

namespace lumra::telegram {

// TDLib's input content of a plain text, without entities, clearing the chat's draft.
nlohmann::json inputMessageText(const QString& text);

// A message of one ready TDLib input content (a photo, video, audio file or document with its
// caption).
struct TgMessageDTO : core::SendMessageDTO {
  TgMessageDTO(nlohmann::json content, core::UnifiedObjectId dialogId,
               std::optional<core::UnifiedObjectId> replyTo = std::nullopt)
      : SendMessageDTO(std::move(dialogId), std::move(replyTo)), content(std::move(content)) {}

  nlohmann::json content;
};

// An album: 2 to 10 TDLib input contents of the admitted kinds, checked at construction
// (std::invalid_argument).
struct TgMessageAlbumDTO : core::SendMessageDTO {
  static const std::vector<std::string> contentTypes;

  TgMessageAlbumDTO(std::vector<nlohmann::json> contents, core::UnifiedObjectId dialogId,
                    std::optional<core::UnifiedObjectId> replyTo = std::nullopt);

  std::vector<nlohmann::json> contents;
};

}  // namespace lumra::telegram
