#pragma once

#include <QCoroTask>
#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/observable.h"
#include "telegram/engine/client/tdlib_client.h"

namespace lumra::telegram {

// What a provider or service of an account receives: the account's updates, its client id and
// its request operation. A small value; the stream and whatever `invoke` reaches must outlive
// every copy.
class TdlibToolbox {
 public:
  using Invoke = std::function<QCoro::Task<std::optional<nlohmann::json>>(
      nlohmann::json, std::chrono::milliseconds)>;

  explicit TdlibToolbox(TdlibClient& client)
      : TdlibToolbox(client.updates(), client.clientId(),
                     [&client](nlohmann::json function, std::chrono::milliseconds timeout) {
                       return client.invoke(std::move(function), timeout);
                     }) {}
  // An account without a library behind it (tests play TDLib's part through `invoke`).
  TdlibToolbox(core::EventStream<TdObject>& updates, int clientId, Invoke invoke)
      : _updates(&updates), _clientId(clientId), _invoke(std::move(invoke)) {}

  core::EventStream<TdObject>& updates() const { return *_updates; }
  int clientId() const { return _clientId; }

  QCoro::Task<std::optional<nlohmann::json>> invoke(
      nlohmann::json function,
      std::chrono::milliseconds timeout = TdlibClient::kDefaultTimeout) const {
    return _invoke(std::move(function), timeout);
  }

 private:
  core::EventStream<TdObject>* _updates;
  int _clientId;
  Invoke _invoke;
};

}  // namespace lumra::telegram
