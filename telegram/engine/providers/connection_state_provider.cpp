/*
 * Starts the account's state at connectionStateConnecting, then reports the "state" object of each
 * updateConnectionState and passes over updates of other types.
 */
#include "telegram/engine/providers/connection_state_provider.h"

#include "telegram/engine/tdlib/td_fields.h"

namespace lumra::telegram {

nlohmann::json ConnectionStateProvider::initialState() const {
  return {{"@type", "connectionStateConnecting"}};
}

void ConnectionStateProvider::updatesListener(const TdObject& update) {
  if (td::typeOf(*update) == "updateConnectionState") {
    reportState(td::objectField(*update, "state"));
  }
}

}  // namespace lumra::telegram
