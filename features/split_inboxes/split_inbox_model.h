#pragma once

#include <QString>
#include <QtGlobal>

#include "core/ids/unified_object_id.h"

namespace lumra::features {

// A user-named list of chats; one row of "split_inboxes". The id alone identifies it: a
// renamed copy is still the same inbox.
struct SplitInboxModel {
  qint64 id = 0;
  QString name;

  friend bool operator==(const SplitInboxModel& a, const SplitInboxModel& b) {
    return a.id == b.id;
  }
};

// One chat in one split inbox; one row of "split_inbox_chats".
struct SplitInboxChatModel {
  core::UnifiedObjectId chatId;
  qint64 splitInboxId = 0;

  bool operator==(const SplitInboxChatModel&) const = default;
};

}  // namespace lumra::features
