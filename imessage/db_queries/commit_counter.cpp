#include "imessage/db_queries/commit_counter.h"

#include "core/db/db_error.h"

namespace lumra::imessage {

std::optional<std::int64_t> CommitCounter::read() {
  try {
    if (!_version) {
      _connection = core::db::Connection::open(_database.string(), core::db::OpenMode::readOnly);
      _version = _connection.prepare("PRAGMA data_version");
    }
    // Reset at once: a statement left stepped would hold its read transaction open.
    _version->step();
    const auto version = _version->get<std::int64_t>(0);
    _version->reset();
    return version;
  } catch (const core::db::DbError&) {
    // Missing, replaced or locked: start over with a fresh connection on a later read.
    _version.reset();
    _connection = {};
    return std::nullopt;
  }
}

}  // namespace lumra::imessage
