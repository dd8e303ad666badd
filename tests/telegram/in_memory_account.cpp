/*
 * Answers requests from a table keyed by "@type" and records them in order; a type without an
 * entry gets nullopt.
 */
#include "in_memory_account.h"

namespace lumra::testing {

namespace {
QCoro::Task<std::optional<nlohmann::json>> reply(std::optional<nlohmann::json> answer) {
  co_return answer;
}
}  // namespace

InMemoryAccount::InMemoryAccount() : _state(std::make_shared<State>()) {}

void InMemoryAccount::answer(const std::string& type, nlohmann::json answer) {
  _state->answers[type] = std::move(answer);
}

telegram::TdlibToolbox InMemoryAccount::toolbox() {
  // The handler shares ownership of the state, so a toolbox may outlive its account and still sees
  // answers set later.
  return telegram::TdlibToolbox(
      _updates, kClientId, [state = _state](nlohmann::json function, std::chrono::milliseconds) {
        // Read before the request is moved into the record.
        const std::string type = function.value("@type", "");
        state->sent.push_back(std::move(function));
        auto found = state->answers.find(type);
        return reply(found == state->answers.end() ? std::nullopt
                                                   : std::optional<nlohmann::json>(found->second));
      });
}

}  // namespace lumra::testing
