#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/observable.h"
#include "telegram/engine/client/tdlib_toolbox.h"

namespace lumra::testing {

// An account without a library: tests emit its updates and set the answers its requests get.
class InMemoryAccount {
 public:
  static constexpr int kClientId = 7;
  static constexpr std::chrono::milliseconds kDeliveryDeadline{30'000};

  InMemoryAccount();

  // Every later request of `type` gets `answer`; a type without one gets no answer, as when
  // the time-out ran out.
  void answer(const std::string& type, nlohmann::json answer);
  // Answers requests of `type` by what `responder` makes of each (none: no answer).
  void answerWith(const std::string& type,
                  std::function<std::optional<nlohmann::json>(const nlohmann::json&)> responder);
  // Delivered to the account's update listeners on the next turns of the event loop.
  void deliver(nlohmann::json update) { _updates.add(telegram::makeTdObject(std::move(update))); }
  // Delivers the updates and waits until the account's listeners have had them all; throws
  // after `kDeliveryDeadline`.
  void deliverAll(const std::vector<nlohmann::json>& updates);
  telegram::TdlibToolbox toolbox();
  // The requests sent so far, in order.
  const std::vector<nlohmann::json>& sent() const { return _state->sent; }

 private:
  struct State {
    std::map<std::string, std::function<std::optional<nlohmann::json>(const nlohmann::json&)>>
        answers;
    std::vector<nlohmann::json> sent;
  };
  core::EventStream<telegram::TdObject> _updates;
  std::shared_ptr<State> _state;
};

}  // namespace lumra::testing
