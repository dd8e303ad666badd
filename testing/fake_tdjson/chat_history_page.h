#pragma once

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace lumra::testing {

// TDLib's answer to a getChatHistory over a chat's `size` messages newest first, the id of the
// i-th `idAt(i)` and the message `messageAt(i)`, made only for the page: a `messages` object, or
// error 400 for a limit or offset TDLib refuses. The page starts at the newest message older
// than from_message_id, moved -offset messages towards the newer ones (offset -1 takes
// from_message_id itself), and holds up to `limit` messages (100 at most). From 0, or from past
// the newest message, it starts at the newest and holds limit + offset.
template <typename IdAt, typename MessageAt>
nlohmann::json chatHistoryPage(std::int64_t size, const IdAt& idAt, const MessageAt& messageAt,
                               const nlohmann::json& request) {
  constexpr std::int64_t kMaxLimit = 100;
  const auto error = [](const char* message) {
    return nlohmann::json{{"@type", "error"}, {"code", 400}, {"message", message}};
  };
  const auto from = request.value("from_message_id", std::int64_t{0});
  const auto offset = request.value("offset", std::int64_t{0});
  auto limit = request.value("limit", std::int64_t{0});
  if (limit <= 0) return error("Parameter limit must be positive");
  limit = std::min(limit, kMaxLimit);
  if (offset > 0) return error("Parameter offset must be non-positive");
  if (offset <= -kMaxLimit) return error("Parameter offset must be greater than -100");
  if (offset < -limit) return error("Parameter offset must be greater than or equal to -limit");

  std::int64_t start = 0;
  if (from == 0 || size == 0 || from > idAt(0)) {
    limit += offset;
  } else {
    std::int64_t older = 0;
    while (older < size && idAt(older) >= from) ++older;
    start = std::max<std::int64_t>(0, older + offset);
  }
  nlohmann::json messages = nlohmann::json::array();
  for (auto i = start; i < size && std::int64_t(messages.size()) < limit; ++i)
    messages.push_back(messageAt(i));
  const auto count = messages.size();
  return {{"@type", "messages"}, {"total_count", count}, {"messages", std::move(messages)}};
}

// The page of `history`, the chat's messages newest first.
inline nlohmann::json chatHistoryPage(const nlohmann::json& history,
                                      const nlohmann::json& request) {
  return chatHistoryPage(
      std::int64_t(history.size()),
      [&](std::int64_t i) { return history[std::size_t(i)].value("id", std::int64_t{0}); },
      [&](std::int64_t i) { return history[std::size_t(i)]; }, request);
}

}  // namespace lumra::testing
