#pragma once

#include <QCoroTask>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/observable.h"
#include "telegram/engine/client/tdlib_client.h"

namespace lumra::telegram {

// What a provider or service of an account receives: the account's updates, its client id and
// its request operation.
class TdlibToolbox {
 public:
  explicit TdlibToolbox(TdlibClient& client) : _client(client) {}

  core::EventStream<nlohmann::json>& updates() const { return _client.updates(); }
  int clientId() const { return _client.clientId(); }

  QCoro::Task<std::optional<nlohmann::json>> invoke(
      nlohmann::json function,
      std::chrono::milliseconds timeout = TdlibClient::kDefaultTimeout) const {
    return _client.invoke(std::move(function), timeout);
  }

 private:
  TdlibClient& _client;
};

}  // namespace lumra::telegram
