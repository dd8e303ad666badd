#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "telegram/engine/runtime/port.h"

namespace lumra::telegram {

// The name under which the process's receive pipeline can be found.
inline constexpr char kRegistrantPortName[] = "TdlibListenersRegistrantPort";

// What a subscribed GUI thread receives: type "td" with one decoded TDLib object.
struct SubscriberMessage {
  std::string type;
  nlohmann::json obj;
};

// Told once when a subscriber is gone, so the pipeline can drop it.
using ExitListenerPort = SendPort<std::monostate>;

struct SubscribeAnswer {
  std::uint32_t token = 0;
  ExitListenerPort exitListenerPort;
};

// true for "ping" and "unmap" (false when disposing failed), a SubscribeAnswer for "subscribe".
using RegistrantAnswer = std::variant<bool, SubscribeAnswer>;

// A message on the registrant port: "ping", "unmap", "subscribe" (with `subscriber`),
// "unsubscribe" (with `token`) or "closing" (with `clientId`: TDLib is being asked to close
// that client; keep reading until it is closed, `wait` at most; never answered). Without a
// reply port it is one-way and gets no answer.
struct RegistrantMessage {
  std::string type;
  std::optional<SendPort<RegistrantAnswer>> port = std::nullopt;
  SendPort<SubscriberMessage> subscriber = {};
  std::uint32_t token = 0;
  int clientId = 0;
  std::chrono::milliseconds wait{0};
};

using RegistrantPort = SendPort<RegistrantMessage>;

}  // namespace lumra::telegram
