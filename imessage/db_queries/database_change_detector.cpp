#include "imessage/db_queries/database_change_detector.h"

#include <system_error>

namespace lumra::imessage {

namespace {

std::optional<std::chrono::nanoseconds> modificationTime(const std::filesystem::path& file) {
  std::error_code error;
  const auto time = std::filesystem::last_write_time(file, error);
  if (error) return std::nullopt;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch());
}

// Whole milliseconds between two times, fractions cut off.
std::chrono::milliseconds distance(std::chrono::nanoseconds a, std::chrono::nanoseconds b) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(a > b ? a - b : b - a);
}

}  // namespace

DatabaseFileTimes DatabaseFileTimes::read(const std::filesystem::path& database) {
  auto log = database;
  log += "-wal";
  return {modificationTime(database), modificationTime(log)};
}

bool DatabaseChangeDetector::check(const DatabaseFileTimes& current) {
  // Without the database's own time there is nothing to compare; a missing file is no change.
  if (!current.main) return false;
  if (!_main || (current.log && !_log)) {
    _main = current.main;
    _log = current.log;
    return false;
  }
  const bool mainMoved = distance(*_main, *current.main) > kThreshold;
  const bool logMoved = _log && current.log && distance(*_log, *current.log) > kThreshold;
  if (!mainMoved && !logMoved) return false;
  _main = current.main;
  _log = current.log;
  return true;
}

}  // namespace lumra::imessage
