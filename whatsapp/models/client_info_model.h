#pragma once

#include <QString>
#include <nlohmann/json.hpp>

#include "whatsapp/models/wid_model.h"

namespace lumra::whatsapp {

// The signed-in account.
struct ClientInfoModel {
  WidModel wid;
  QString platform;

  static ClientInfoModel fromMap(const nlohmann::json& map);
  bool operator==(const ClientInfoModel&) const = default;
};

// The answer to creating a group.
struct CreateGroupResponse {
  QString title;
  WidModel groupId;

  static CreateGroupResponse fromMap(const nlohmann::json& map);
  bool operator==(const CreateGroupResponse&) const = default;
};

}  // namespace lumra::whatsapp
