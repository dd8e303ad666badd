#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/completer.h"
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
  // Requests of `type` wait for their answers until `releaseNewestFirst`.
  void hold(const std::string& type) { _state->held.insert(type); }
  // Answers the held requests, the latest first, and holds nothing from then on.
  void releaseNewestFirst();
  std::size_t heldCount() const { return _state->waiting.size(); }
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
    std::set<std::string> held;
    std::vector<std::pair<core::Completer<std::optional<nlohmann::json>>,
                          std::optional<nlohmann::json>>>
        waiting;
  };
  core::EventStream<telegram::TdObject> _updates;
  std::shared_ptr<State> _state;
};

}  // namespace lumra::testing
