#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

namespace lumra::imessage {

// Modification times of a database file and of its write-ahead log; none where a file cannot
// be read.
struct DatabaseFileTimes {
  std::optional<std::chrono::nanoseconds> main;
  std::optional<std::chrono::nanoseconds> log;

  // Two file-status reads: `database` and `database` + "-wal".
  static DatabaseFileTimes read(const std::filesystem::path& database);
};

// Decides, poll by poll, whether the database changed: either time moved by more than 25 whole
// milliseconds (either way) from the times stored at the last report. The stored times change
// only with a report, or when there is nothing to compare with yet.
class DatabaseChangeDetector {
 public:
  static constexpr std::chrono::milliseconds kThreshold{25};

  // True when this poll reports a change.
  bool check(const DatabaseFileTimes& current);

 private:
  std::optional<std::chrono::nanoseconds> _main;
  std::optional<std::chrono::nanoseconds> _log;
};

}  // namespace lumra::imessage
