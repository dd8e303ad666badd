/*
 * Holds a chat as a plain value: the columns decoded from its row, plus a last message and
 * participants that are attached separately. Most columns are optional, so code using them has to
 * handle their absence.
 */
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "imessage/models/handle_model.h"
#include "imessage/models/message_model.h"
#include "imessage/models/row.h"

namespace lumra::imessage {

// One row of the Messages database's `chat` table, with what the module computes for it.
struct ChatModel {
  // Also bound into the SQL of ParticipantsQueries::getChatGuidWithExactHandleIds to keep groups
  // out of single-address lookups.
  static constexpr std::int64_t kGroupStyle = 43;

  std::int64_t rowId = 0;
  QString guid{};  // "iMessage;-;" + address for a one-to-one chat
  std::optional<MessageModel> lastMessage{};
  // None means the participants were not set, which differs from an empty list.
  std::optional<std::vector<HandleModel>> participants{};
  std::optional<std::int64_t> style{};
  std::optional<std::int64_t> state{};
  std::optional<QString> accountId{};
  std::optional<QByteArray> properties{};
  std::optional<QString> chatIdentifier{};
  std::optional<QString> serviceName{};
  std::optional<QString> roomName{};
  std::optional<QString> accountLogin{};
  std::optional<bool> isArchived{};
  std::optional<std::int64_t> unreadCount{};
  std::optional<QDateTime> lastDoneMessageTimestamp{};
  std::optional<bool> markedAsUnread{};
  std::optional<QDateTime> lastReadMessageTimestamp{};
  std::optional<QString> lastAddressedHandle{};
  std::optional<QString> displayName{};
  std::optional<QString> groupId{};
  std::optional<bool> isFiltered{};
  std::optional<bool> successfulQuery{};

  static ChatModel fromRow(const Row& row);
  // A chat without a style is not a group, in line with the IS NOT test in that query.
  bool isGroup() const { return style == kGroupStyle; }
  // Compares the attached last message and participants too, so the same row with and without them
  // is unequal.
  bool operator==(const ChatModel&) const = default;
};

}  // namespace lumra::imessage
