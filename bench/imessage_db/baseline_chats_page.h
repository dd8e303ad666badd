#pragma once

#include <cstdint>
#include <vector>

#include "core/db/connection.h"
#include "imessage/models/chat_model.h"

namespace lumra::imessage {

// One page of the chat list as the dialogs read it: the chats newest first with their last
// message and attachments, done time and unread count (no local done times).
std::vector<ChatModel> chatsPage(core::db::Connection& db, std::int64_t offset, std::int64_t limit);

// The same page read as it was first written, where the last message, done time and count each
// sorted or scanned every message of the chat: kept to measure against.
std::vector<ChatModel> baselineChatsPage(core::db::Connection& db, std::int64_t offset,
                                         std::int64_t limit);

}  // namespace lumra::imessage
