#include "imessage/db_queries/database_listener.h"

namespace lumra::imessage {

DatabaseListener::DatabaseListener(std::filesystem::path database, std::function<void()> onChange)
    : Worker(kPollInterval), _database(std::move(database)), _onChange(std::move(onChange)) {}

DatabaseListener::~DatabaseListener() {
  stop();
}

// The first poll runs at once, so the times stored as the base are those of the start.
void DatabaseListener::onStart() {
  tick();
}

void DatabaseListener::tick() {
  if (_detector.check(DatabaseFileTimes::read(_database))) _onChange();
}

}  // namespace lumra::imessage
