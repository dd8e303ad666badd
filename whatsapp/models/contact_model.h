#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

#include "whatsapp/models/wid_model.h"

namespace lumra::whatsapp {

// One WhatsApp contact.
struct ContactModel {
  WidModel id;
  std::optional<QString> number;
  bool isBusiness = false;
  bool isEnterprise = false;
  bool isGroup = false;
  bool isMe = false;
  bool isMyContact = false;
  bool isUser = false;
  bool isWAContact = false;
  bool isBlocked = false;
  std::optional<QString> pushname;
  std::optional<QString> sectionHeader;
  bool statusMute = false;
  std::optional<QString> type;
  std::optional<QStringList> labels;
  std::optional<QString> name;
  std::optional<QString> shortName;
  // Kept as the page gave them.
  std::optional<nlohmann::json> verifiedLevel;
  std::optional<nlohmann::json> verifiedName;

  static ContactModel fromMap(const nlohmann::json& map);

  // The saved name, else the short name, else the name the person set.
  std::optional<QString> optionalName() const;
  // optionalName(), else the id's user part, else the whole id.
  QString displayName() const;

  bool operator==(const ContactModel&) const = default;
};

}  // namespace lumra::whatsapp
