#pragma once

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "whatsapp/models/message_model.h"
#include "whatsapp/models/wid_model.h"

namespace lumra::whatsapp {

// One member of a group.
struct ParticipantModel {
  WidModel id;
  bool isAdmin = false;
  bool isSuperAdmin = false;

  static ParticipantModel fromMap(const nlohmann::json& map);
  bool operator==(const ParticipantModel&) const = default;
};

// The group part of a chat.
struct GroupMetadataModel {
  std::vector<ParticipantModel> participants;
  bool isParentGroup = false;
  std::optional<QString> parentGroup;

  static GroupMetadataModel fromMap(const nlohmann::json& map);
  bool operator==(const GroupMetadataModel&) const = default;
};

// One chat.
struct ChatModel {
  WidModel id;
  // None for a chat without messages.
  std::optional<MessageModel> lastMessage;
  std::optional<QString> title;
  // Present for groups only.
  std::optional<GroupMetadataModel> groupMetadata;
  std::optional<QDateTime> timestamp;
  // As WhatsApp gives it; -1 when absent.
  qint64 muteExpiration = -1;
  qint64 unreadCount = 0;

  static ChatModel fromMap(const nlohmann::json& map);

  bool isGroup() const { return groupMetadata.has_value(); }
  bool isChannel() const { return false; }
  // A community or a group inside one.
  bool isCommunityChat() const;

  bool operator==(const ChatModel&) const = default;
};

QDebug operator<<(QDebug debug, const ChatModel& chat);

}  // namespace lumra::whatsapp
