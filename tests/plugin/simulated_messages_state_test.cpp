#include "testing/simulated_messages/simulated_messages_state.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <thread>
#include <vector>

#include "testing/simulated_messages/simulated_messages_app.h"

namespace lumra::testing {
namespace {

// Tests poll the state while the fake `osascript` writes it from another process: the writes
// must get through, and a read never sees half a write.
TEST(SimulatedMessagesStateFileTest, WritesGetThroughWhileAReaderPolls) {
  QTemporaryDir dir;
  const QString path = dir.filePath("simulated_messages.json");
  SimulatedMessagesStateFile(path).update(
      [](SimulatedMessagesState& s) { s.selectLatencyMs = 100; });

  std::atomic<bool> writing = true;
  std::atomic<int> badReads = 0;
  // Readers enough to hold a lock nearly all the time, were reads taking one.
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r) {
    readers.emplace_back([&] {
      SimulatedMessagesStateFile file(path);
      int last = 100;
      while (writing) {
        const int seen = file.read().selectLatencyMs;
        if (seen < last) ++badReads;
        last = seen;
      }
    });
  }
  SimulatedMessagesStateFile writer(path);
  QElapsedTimer clock;
  clock.start();
  for (int i = 101; i <= 105; ++i)
    writer.update([i](SimulatedMessagesState& s) { s.selectLatencyMs = i; });
  const auto elapsed = clock.elapsed();
  writing = false;
  for (auto& reader : readers) reader.join();

  // A waiter on a lock file backs off for 100 ms and more at each try.
  EXPECT_LT(elapsed, 500);
  EXPECT_EQ(badReads, 0);
  EXPECT_EQ(writer.read().selectLatencyMs, 105);
}

// The state file outlives local runs and is read whole at every step of the app: it keeps a
// bounded tail of the calls, newest last.
TEST(SimulatedMessagesAppTest, TheCallLogKeepsOnlyTheNewestCalls) {
  QTemporaryDir dir;
  SimulatedMessagesApp app(dir.filePath("chat.db"));
  const int made = static_cast<int>(SimulatedMessagesState::kKeptCalls) + 3;
  for (int i = 0; i < made; ++i)
    app.openUrl(QUrl("sms://open?message-guid=G" + QString::number(i)));

  const auto calls = app.state().calls;
  ASSERT_EQ(calls.size(), SimulatedMessagesState::kKeptCalls);
  EXPECT_TRUE(calls.front().detail.endsWith("=G3"));
  EXPECT_TRUE(calls.back().detail.endsWith("=G" + QString::number(made - 1)));
}

}  // namespace
}  // namespace lumra::testing
