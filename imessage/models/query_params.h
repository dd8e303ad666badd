#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace lumra::imessage {

// Parameters of the chats query.
struct ChatsSearchParams {
  std::optional<QString> chatGuid{};  // none: all chats
  bool globGuid = false;            // true: the guid only has to contain `chatGuid`
  bool withParticipants = true;
  bool withAttachmentsInLastMessage = true;
  bool withArchived = true;
  bool withLastMessage = true;
  std::int64_t offset = 0;
  std::optional<std::int64_t> limit{};  // none: no limit
  QString orderBy = "chat.ROWID";
  bool orderByLastMessageDate = true;

  bool operator==(const ChatsSearchParams&) const = default;
};

// Parameters of a messages page.
struct GetMessagesParams {
  QString chatGuid{};  // its twins are merged
  std::int64_t offset = 0;
  std::int64_t limit = 0;  // 0 or less: no limit
  std::optional<QString> newerThanGuid{};
  std::optional<QString> olderThanGuid{};
  QString order = "DESC";  // "ASC" (any case) ascends, anything else descends

  bool operator==(const GetMessagesParams&) const = default;
};

// The answer of a paged query: its items and the total it reports (0 where it reports none).
template <typename T>
struct GetDataResult {
  std::vector<T> items{};
  std::int64_t count = 0;
};

}  // namespace lumra::imessage
