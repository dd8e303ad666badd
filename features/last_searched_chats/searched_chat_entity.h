#pragma once

#include <QDateTime>

#include "core/ids/unified_object_id.h"

namespace lumra::features {

// A chat the user opened from the chat search, and when.
struct SearchedChatEntity {
  core::UnifiedObjectId chatId;
  QDateTime searchDate;

  bool operator==(const SearchedChatEntity&) const = default;
};

}  // namespace lumra::features
