#include "imessage/db_queries/database_listener.h"

namespace lumra::imessage {

DatabaseListener::DatabaseListener(std::filesystem::path database, std::function<void()> onChange)
    : Worker(kPollInterval),
      _database(std::move(database)),
      _onChange(std::move(onChange)),
      _commits(_database) {}

DatabaseListener::~DatabaseListener() {
  stop();
}

// The first poll runs at once, so the times stored as the base are those of the start.
void DatabaseListener::onStart() {
  tick();
}

void DatabaseListener::tick() {
  const bool moved = _detector.check(DatabaseFileTimes::read(_database));
  // A write reaches the file before its commit shows, and the commit moves no time of its own:
  // a report made in between reads the old data. The commit count catches such commits, and
  // those that come too soon after a report for the times to tell.
  const auto commits = _commits.read();
  const bool committed = commits && _commitsSeen && *commits != *_commitsSeen;
  _commitsSeen = commits;
  if (moved || committed) _onChange();
}

}  // namespace lumra::imessage
