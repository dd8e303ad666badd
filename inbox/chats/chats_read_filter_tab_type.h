#pragma once

namespace lumra::inbox {

// The chat list's read filter.
enum class ChatsReadFilterTabType { all, unread };

}  // namespace lumra::inbox
