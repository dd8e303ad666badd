// Change detection of the Messages database: the cost of one poll and the time from a write to
// its report, on a 200 MB database whose write-ahead log holds 20 MB of writes.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>

#include "core/db/connection.h"
#include "imessage/db_queries/commit_counter.h"
#include "imessage/db_queries/database_change_detector.h"
#include "imessage/db_queries/database_listener.h"

namespace {

using namespace std::chrono_literals;
using lumra::core::db::Connection;

struct BigDatabase {
  QTemporaryDir dir;
  std::string path = dir.filePath("chat.db").toStdString();
  Connection holder;

  BigDatabase() {
    holder = Connection::open(path);
    holder.exec("PRAGMA synchronous = OFF; CREATE TABLE filler (data BLOB)");
    holder.writeTransaction([](Connection& db) {
      for (int i = 0; i < 200; ++i) db.execute("INSERT INTO filler VALUES (zeroblob(1048576))");
    });
    holder.exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;");
    // A busy log: 20 MB of writes not folded back into the database.
    for (int i = 0; i < 20; ++i) holder.execute("UPDATE filler SET data = zeroblob(1048576) WHERE rowid = ?", i + 1);
  }

  // New bytes each time: SQLite skips writing a cell whose content does not change.
  void write() { holder.execute("UPDATE filler SET data = randomblob(16) WHERE rowid = 1"); }
};

BigDatabase& database() {
  static BigDatabase instance;
  return instance;
}

// One poll: two file-status reads, the comparison and the commit count. 40 polls make a second
// of watching.
void BM_PollCost(benchmark::State& state) {
  const std::filesystem::path path = database().path;
  lumra::imessage::DatabaseChangeDetector detector;
  lumra::imessage::CommitCounter commits(path);
  for (auto _ : state) {
    benchmark::DoNotOptimize(detector.check(lumra::imessage::DatabaseFileTimes::read(path)));
    benchmark::DoNotOptimize(commits.read());
  }
}
BENCHMARK(BM_PollCost);

// A write to the log until the watcher thread reports it.
void BM_WriteToEvent(benchmark::State& state) {
  auto& db = database();
  std::atomic<std::int64_t> reportedAt{0};
  lumra::imessage::DatabaseListener listener(db.path, [&] {
    reportedAt = std::chrono::steady_clock::now().time_since_epoch().count();
  });
  listener.start();
  // The listener's first look only stores the times: write until it reports.
  while (reportedAt == 0) {
    db.write();
    std::this_thread::sleep_for(50ms);
  }
  for (auto _ : state) {
    // Past the 25 ms threshold of the last report, so that this write is reported.
    std::this_thread::sleep_for(30ms);
    reportedAt = 0;
    const auto start = std::chrono::steady_clock::now();
    db.write();
    while (reportedAt == 0) std::this_thread::sleep_for(100us);
    const auto elapsed =
        std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(reportedAt)) -
        start;
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
  }
}
BENCHMARK(BM_WriteToEvent)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace
