#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "core/ports/port.h"
#include "telegram/engine/tdlib/td_objects.h"

namespace lumra::telegram {

// The name under which the process's receive pipeline can be found.
inline constexpr char kRegistrantPortName[] = "TdlibListenersRegistrantPort";

// What a subscribed GUI thread receives: type "td" with one decoded TDLib object, the same
// object for every subscriber.
struct SubscriberMessage {
  std::string type;
  TdObject obj;
};

// Told once when a subscriber is gone, so the pipeline can drop it.
using ExitListenerPort = core::SendPort<std::monostate>;

struct SubscribeAnswer {
  std::uint32_t token = 0;
  ExitListenerPort exitListenerPort;
};

// true for a ping, an unsubscribe and an unmap (false when disposing failed), a SubscribeAnswer
// for a subscribe.
using RegistrantAnswer = std::variant<bool, SubscribeAnswer>;

// Is the pipeline alive?
struct PingRequest {};
// A newer pipeline takes over: this one ends.
struct UnmapRequest {};
struct SubscribeRequest {
  core::SendPort<SubscriberMessage> subscriber;
};
struct UnsubscribeRequest {
  std::uint32_t token = 0;
};
// TDLib is being asked to close `clientId`: keep reading until it is closed, `wait` at most.
// Never answered.
struct ClosingNotice {
  int clientId = 0;
  std::chrono::milliseconds wait{0};
};
using RegistrantRequest =
    std::variant<PingRequest, UnmapRequest, SubscribeRequest, UnsubscribeRequest, ClosingNotice>;

// A message on the registrant port. Without a reply port it is one-way and gets no answer.
struct RegistrantMessage {
  RegistrantRequest request;
  std::optional<core::SendPort<RegistrantAnswer>> port = std::nullopt;
};

using RegistrantPort = core::SendPort<RegistrantMessage>;

}  // namespace lumra::telegram
