#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace lumra::telegram {

// TDLib objects that tests put into messages.
inline nlohmann::json userSender(std::int64_t id) {
  return {{"@type", "messageSenderUser"}, {"user_id", id}};
}

inline nlohmann::json textContent(const std::string& text) {
  return {{"@type", "messageText"},
          {"text",
           {{"@type", "formattedText"}, {"text", text}, {"entities", nlohmann::json::array()}}}};
}

}  // namespace lumra::telegram
