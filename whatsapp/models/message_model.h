#pragma once

#include <QDateTime>
#include <QDebug>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "whatsapp/models/message_id.h"
#include "whatsapp/models/whatsapp_enums.h"
#include "whatsapp/models/wid_model.h"

namespace lumra::whatsapp {

// A link found in a message's text.
struct MessageLink {
  QString link;
  bool isSuspicious = false;

  static MessageLink fromMap(const nlohmann::json& map);
  bool operator==(const MessageLink&) const = default;
};

// One message as the page gives it. Read text, writer and chat through body(), author() and
// chatId(), not the raw fields.
struct MessageModel {
  MessageId id;
  std::optional<WidModel> rawFrom;
  std::optional<WidModel> to;
  std::optional<QString> mediaKey;
  std::optional<QString> rawBody;
  // None when the page gave no type: such a message is shown.
  std::optional<MessageTypes> type;
  std::optional<QDateTime> timestamp;
  std::optional<WidModel> rawAuthor;
  bool isForwarded = false;
  qint64 forwardingScore = 0;
  bool isStarred = false;
  bool broadcast = false;
  bool hasReaction = false;
  std::optional<QString> duration;
  bool isGif = false;
  bool isEphemeral = false;
  std::optional<QString> title;
  std::optional<QString> description;
  std::optional<QDateTime> editedAt;
  std::vector<MessageLink> links;
  std::optional<QString> directPath;
  std::optional<QString> caption;
  std::optional<QString> pollName;
  bool hasQuotedMsg = false;

  static MessageModel fromMap(const nlohmann::json& map);

  bool fromMe() const { return id.fromMe; }
  // The chat the message belongs to.
  std::optional<WidModel> chatId() const { return fromMe() ? to : rawFrom; }
  // The member who wrote it in a group, or the partner.
  std::optional<WidModel> author() const { return rawAuthor ? rawAuthor : rawFrom; }
  bool hasMedia() const { return directPath.has_value(); }
  // A media message's caption (never the "body", which then holds the preview's data), else
  // the text, else a poll's name; empty when the chosen value is absent.
  QString body() const;

  bool operator==(const MessageModel&) const = default;
};

QDebug operator<<(QDebug debug, const MessageModel& message);

}  // namespace lumra::whatsapp
