/*
 * Gives the plug-in tests a blocking way to call the plug-in's channel and a check for a
 * successful null answer.
 */
#pragma once

#include <memory>
#include <optional>

#include "core/channel/channel_messenger.h"
#include "support/test_support.h"

namespace lumra::plugin {

// Calls `method` on the channel "trivane" of `messenger` and waits for the one answer.
inline core::MethodReply callTrivane(core::ChannelMessenger& messenger, const std::string& method,
                                     nlohmann::json arguments = nullptr) {
  // The callback holds a share of the slot, so the slot lives as long as either side needs it.
  auto reply = std::make_shared<std::optional<core::MethodReply>>();
  messenger.send("trivane", {method, std::move(arguments)},
                 core::MethodResult([reply](core::MethodReply r) { *reply = std::move(r); }));
  lumra::testing::waitUntil([&] { return reply->has_value(); });
  return **reply;
}

inline bool isNull(const core::MethodReply& reply) {
  // Failures and unimplemented methods give false, as does a success with a value.
  const auto* success = std::get_if<core::MethodSuccess>(&reply);
  return success && success->value.is_null();
}

}  // namespace lumra::plugin
