#include "telegram/engine/tdlib/td_objects.h"

namespace lumra::telegram {

bool reportsClientClosed(const nlohmann::json& object) {
  return object.value("@type", "") == "updateAuthorizationState" &&
         object.value("/authorization_state/@type"_json_pointer, "") == "authorizationStateClosed";
}

}  // namespace lumra::telegram
