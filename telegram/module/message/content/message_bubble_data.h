#pragma once

#include <nlohmann/json.hpp>
#include <optional>

namespace lumra::telegram {

// What every content view of a Telegram message is given: the message, its content (of the
// kind the view draws), the open chat and whether the message is the user's own.
struct MessageBubbleData {
  nlohmann::json message;
  nlohmann::json content;
  std::optional<nlohmann::json> chat = std::nullopt;
  bool outgoing = false;
};

}  // namespace lumra::telegram
