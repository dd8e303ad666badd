#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <variant>

#include "core/worker.h"
#include "imessage/db_queries/commit_counter.h"
#include "imessage/db_queries/database_change_detector.h"

namespace lumra::imessage {

// The watcher worker: polls the times of a database file and its "-wal", and its commit count,
// every 25 ms on its own thread and calls `onChange` there for each change it detects. It takes
// no messages.
class DatabaseListener final : public core::Worker<std::monostate> {
 public:
  static constexpr std::chrono::milliseconds kPollInterval{25};

  DatabaseListener(std::filesystem::path database, std::function<void()> onChange);
  ~DatabaseListener() override;

 protected:
  void onStart() override;
  void handle(std::monostate) override {}
  void tick() override;

 private:
  const std::filesystem::path _database;
  const std::function<void()> _onChange;
  // Worker thread only.
  DatabaseChangeDetector _detector;
  CommitCounter _commits;
  std::optional<std::int64_t> _commitsSeen;
};

}  // namespace lumra::imessage
