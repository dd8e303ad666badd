/*
 * Reads the signed-in account and the answer to creating a group from the page's JSON, with each
 * field required.
 */
#include "whatsapp/models/client_info_model.h"

#include "whatsapp/models/record_reader.h"

namespace lumra::whatsapp {

ClientInfoModel ClientInfoModel::fromMap(const nlohmann::json& map) {
  const FieldReader reader(map, "ClientInfoModel");
  return ClientInfoModel{.wid = reader.required<WidModel>("wid", widHook),
                         .platform = reader.required<QString>("platform")};
}

// The group's id arrives under the key "gid" and goes through widHook, like the account's id.
CreateGroupResponse CreateGroupResponse::fromMap(const nlohmann::json& map) {
  const FieldReader reader(map, "CreateGroupResponse");
  return CreateGroupResponse{.title = reader.required<QString>("title"),
                             .groupId = reader.required<WidModel>("gid", widHook)};
}

}  // namespace lumra::whatsapp
