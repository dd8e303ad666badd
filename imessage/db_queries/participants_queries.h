#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <set>

#include "core/db/connection.h"
#include "imessage/models/handle_model.h"
#include "imessage/models/query_params.h"

namespace lumra::imessage {

// Handles (participant addresses) of the Messages database. Runs on its query worker.
struct ParticipantsQueries {
  // A page of a chat's handles; the count is all handles of the chat.
  static GetDataResult<HandleModel> getParticipants(core::db::Connection& db, std::int64_t chatId,
                                                    std::int64_t limit, std::int64_t offset);
  // The handles of these row ids; the count is the number of ids asked.
  static GetDataResult<HandleModel> getParticipantsByIds(core::db::Connection& db,
                                                         const std::set<std::int64_t>& ids);
  // The first handle row of an address (an address may have one per service).
  static std::optional<HandleModel> getHandleById(core::db::Connection& db,
                                                  const QString& address);
  // The chat whose members are exactly these addresses, any handle row of an address counting
  // for it: for one address a one-to-one chat (the "iMessage;-;" one among twins), never a group.
  static std::optional<QString> getChatGuidWithExactHandleIds(core::db::Connection& db,
                                                              const QStringList& addresses);
};

}  // namespace lumra::imessage
