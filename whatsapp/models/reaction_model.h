#pragma once

#include <QString>
#include <nlohmann/json.hpp>

#include "whatsapp/models/message_id.h"
#include "whatsapp/models/wid_model.h"

namespace lumra::whatsapp {

// One reaction placed on a message.
struct ReactionModel {
  // The reaction's own key.
  MessageId id;
  // The emoji.
  QString reactionType;
  bool read = false;
  // The key of the message reacted to.
  MessageId messageId;
  WidModel senderId;
  bool isFromMe = false;
  WidModel chatId;

  static ReactionModel fromMap(const nlohmann::json& map);
  bool operator==(const ReactionModel&) const = default;
};

}  // namespace lumra::whatsapp
