#include "telegram/engine/tdlib/td_objects.h"

#include "telegram/engine/tdlib/td_fields.h"

namespace lumra::telegram {

bool reportsClientClosed(const nlohmann::json& object) {
  // Every object passes here: read the types in place, without copies.
  return td::typeOf(object) == "updateAuthorizationState" &&
         td::typeOf(td::objectField(object, "authorization_state")) == "authorizationStateClosed";
}

}  // namespace lumra::telegram
