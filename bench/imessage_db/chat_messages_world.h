/*
 * Sets up one shared World and gives benchmarks a blocking way to use its coroutines. Building a
 * World connects the simulated platform to the plugin, generates the messages if the folder has
 * none yet, looks up the large chat's ids and then starts Trivane and the app database.
 * Asynchronous work goes through run(), which spins this thread's event loop until the task ends,
 * so a QCoreApplication must exist before the first World is built. Message lists come from
 * open(), which returns them once their first load has settled.
 */
#pragma once

// A generated Messages database of 1,000,000 messages, kept between runs in the temporary folder:
// 9,799 chats of 100 messages and one of 20,000, opened through Trivane over the simulated
// Messages app; what the iMessage benchmarks read.

#include <QCoreApplication>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <type_traits>
#include <memory>
#include "core/backend/backend_client.h"
#include "core/clock.h"
#include "core/channel/channel_messenger.h"
#include "core/db/app_database.h"
#include "core/logging/app_logger.h"
#include "features/chat_suggestions/chat_suggestions_repository.h"
#include "imessage/chat_view/imessage_chat_messages_state.h"
#include "imessage/db_queries/messages_queries.h"
#include "imessage/module/trivane.h"
#include "imessage/platform_interfaces/method_channel_trivane.h"
#include "imessage/utils/imessage_utils.h"
#include "platform/process/system_process_runner.h"
#include "plugin/trivane_plugin.h"
#include "testing/feature_fakes/feature_fakes.h"
#include "testing/messages_fixture/messages_scenarios.h"
#include "testing/simulated_messages/simulated_plugin_platform.h"
#include "testing/window_focus/counting_window_focus.h"

namespace lumra::bench {

using namespace lumra::imessage;

inline const QDateTime kStart(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC);
inline constexpr int kBulkChats = 9'799;  // of 100 messages each, beside the large chat
inline constexpr int kLargeChat = 20'000;
inline const QString kSmallGuid = "iMessage;-;+15551000000";
inline const QString kLargeGuid = "iMessage;-;+15559990000";

// Drops each entry, so writing logs adds nothing to the timings.
class SilentLogger final : public core::AppLogger {
 public:
  void log(core::LogEntry) override {}
};

// The condition is tested before each pass, so one that already holds processes no events. There
// is no time limit: a condition that never comes true keeps this looping.
inline void spinUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

template <typename T>
struct Outcome {
  std::optional<T> value;
  std::exception_ptr failure;
  bool done = false;
};

// Carries a task's result or exception into `out`, which lives on the stack of run(); run() must
// therefore not return before `done` is set. The exception is stored because nobody awaits the
// coroutine returned here.
template <typename T>
QCoro::Task<> drive(QCoro::Task<T> task, Outcome<T>* out) {
  try {
    out->value.emplace(co_await std::move(task));
  } catch (...) {
    out->failure = std::current_exception();
  }
  // Set last on both paths, so whoever sees it finds the value or the failure in place.
  out->done = true;
}

// Runs the event loop until `task` ends.
template <typename T>
auto run(QCoro::Task<T> task) {
  using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
  Outcome<Value> out;
  if constexpr (std::is_void_v<T>) {
    // A void task is wrapped to yield a bool, as an optional cannot hold void. The task is passed
    // as a parameter and not captured: parameters live in the coroutine's frame, while captures
    // would die with the temporary lambda.
    drive<Value>([](QCoro::Task<> t) -> QCoro::Task<Value> {
      co_await std::move(t);
      co_return Value{};
    }(std::move(task)), &out);
  } else {
    drive(std::move(task), &out);
  }
  spinUntil([&] { return out.done; });
  // Must come before the value is read, since a failed task leaves it empty.
  if (out.failure) std::rethrow_exception(out.failure);
  return std::move(*out.value);
}

// The large chat: one message a minute, every tenth a tapback on the one before, a third of
// the texts as archived bodies only.
struct LargeChat {
  std::int64_t chat = 0, handle = 0;
};
inline void addLargeChat(testing::MessagesFixture& fixture) {
  fixture.batch([&] {
    const auto handle = fixture.addHandle({"+15559990000"});
    const auto chat = fixture.addChat({.guid = kLargeGuid.toStdString(),
                                       .chatIdentifier = "+15559990000",
                                       .handles = {handle}});
    // Even rows come from the handle and odd ones from the user. The last row, m = 19,999, falls
    // on 14 January 2023 at 21:19 UTC.
    for (int m = 0; m < kLargeChat; ++m) {
      const std::string text = "Large chat message " + std::to_string(m);
      testing::FixtureMessage row{.guid = "large-" + std::to_string(m),
                                .chats = {chat},
                                .date = testing::messagesDate(kStart.addSecs(60LL * m)),
                                .text = m % 3 == 0 ? std::nullopt : std::optional(text),
                                .attributedBody = testing::archivedBody(text),
                                .handleId = m % 2 ? 0 : handle,
                                .isFromMe = m % 2 == 1};
      // For m = 9 the text, empty so far because 9 is divisible by 3, is replaced and the row
      // points at "large-8". These rows are always odd, so each tapback is the user's own on an
      // incoming message.
      if (m % 10 == 9) {
        row.text = "Loved \u201Cx\u201D";
        row.associatedMessageGuid = "p:0/large-" + std::to_string(m - 1);
        row.associatedMessageType = 2000;
      }
      fixture.addMessage(row);
    }
  });
}

// Generating the database takes minutes, so it is kept between runs, in the temporary folder.
inline QString databaseFolder() {
  // A folder marked complete is reused without a look at its contents, so a change to what is
  // generated needs a new name here or the old folder removed.
  return QDir::temp().filePath("lumra-chat-messages-bench-1");
}

// Members are built in the order declared and destroyed in reverse, so Trivane goes before the
// messenger, processes, focus and clock it was given, and the suggestions before the app database
// and backend.
struct World {
  QDir dir;
  // The marker file is created after both generators have returned, so an interrupted generation
  // does not count as complete.
  bool generated = QFileInfo::exists(dir.filePath("complete"));
  testing::SimulatedPluginPlatform sim{dir.path()};
  core::ChannelMessenger messenger;
  platform::SystemProcessRunner processes;
  testing::CountingWindowFocus focus;
  core::SystemClock clock;
  std::unique_ptr<Trivane> trivane;
  core::db::Connection reader;
  SilentLogger logger;
  testing::FakeParticipants people;
  core::BackendClient backend{core::BackendClientOptions{QUrl("http://127.0.0.1:9")}};
  std::unique_ptr<core::db::Database> appDb;
  std::unique_ptr<features::ChatSuggestionsRepository> suggestions;
  LargeChat large;
  // Numbers the added messages across calls. It restarts at 0 with each World, so the guids also
  // carry runStamp to differ from those an earlier run left in the kept database.
  int added = 0;
  const qint64 runStamp = QDateTime::currentMSecsSinceEpoch();

  explicit World(const QString& folder = databaseFolder()) : dir(folder) {
    core::PluginRegistrar registrar{messenger, sim.platform};
    plugin::TrivanePlugin::registerWith(registrar);
    sim.panel.choice = sim.messagesFolder;
    // No Messages app to start here: the start script is skipped.
    qputenv(IMessageUtils::kOsascriptVariable, dir.filePath("none").toUtf8());
    if (!generated) {
      testing::addBulk(sim.app.fixture(), kBulkChats, 100, kStart);
      addLargeChat(sim.app.fixture());
      QFile(dir.filePath("complete")).open(QIODevice::WriteOnly);
    }
    // The ids are looked up and not taken from addLargeChat, which does not run when the database
    // is reused. Dropping the 11 characters of "iMessage;-;" from the guid leaves the handle's id.
    large.chat = rowId("SELECT ROWID FROM chat WHERE guid = ?", kLargeGuid);
    large.handle = rowId("SELECT ROWID FROM handle WHERE id = ?", kLargeGuid.mid(11));
    reader = core::db::Connection::open((sim.messagesFolder + "/chat.db").toStdString(),
                                        core::db::OpenMode::readOnly);
    trivane = std::make_unique<Trivane>(
        TrivaneServices{.localDbPath = dir.filePath("imessage_local.db"),
                        .plugin = std::make_unique<MethodChannelTrivane>(messenger),
                        .processes = processes,
                        .windowFocus = focus,
                        .clock = clock});
    // Waits for Trivane to finish starting, so open() can rely on it.
    run(trivane->init());
    appDb = run(core::db::openAppDatabase(dir.filePath("app.db").toStdString()));
    suggestions = std::make_unique<features::ChatSuggestionsRepository>(
        std::make_unique<features::ChatSuggestionsRDs>(backend),
        std::make_unique<features::ChatSuggestionsLdsSqlite>(*appDb));
  }

  // A row for `key` must exist, as the first column is read right after a single step.
  std::int64_t rowId(const char* sql, const QString& key) {
    auto statement = sim.app.fixture().writer().query(sql, key);
    statement.step();
    return statement.get<std::int64_t>(0);
  }

  std::unique_ptr<IMessageChatMessagesState> open(const QString& guid) {
    auto state = std::make_unique<IMessageChatMessagesState>(
        ChatModel{.guid = guid}, *suggestions, *trivane, logger, [](QString, QDateTime) {},
        [](std::vector<core::NewMessageData>) {}, people);
    spinUntil([&] { return !state->isLoading() && !state->messagesSuggestions().isLoading(); });
    // The stored sends are read after the first page; let that end before anything is timed.
    const auto settled = QDateTime::currentMSecsSinceEpoch() + 20;
    // Spinning, unlike sleeping, keeps delivering events during these 20 ms, so results of pending
    // reads can arrive.
    spinUntil([&] { return QDateTime::currentMSecsSinceEpoch() >= settled; });
    return state;
  }

  // 40 incoming messages after everything else in the large chat.
  void addNewMessages() {
    auto& fixture = sim.app.fixture();
    fixture.batch([&] {
      for (int i = 0; i < 40; ++i, ++added) {
        fixture.addMessage({.guid = "new-" + std::to_string(runStamp) + "-" + std::to_string(added),
                            .chats = {large.chat},
                            .date = testing::messagesDate(QDateTime::currentDateTimeUtc()),
                            .text = "New " + std::to_string(added),
                            .handleId = large.handle});
      }
    });
  }
};

// Built on the first call, which may take minutes, so make that call before any timing starts.
inline World& world() {
  static World instance;
  return instance;
}

// For benchmarks that write messages: a world over a copy of the generated database, which
// stays as it was for the others.
inline World& copiedWorld() {
  // Declared before the World so that it is destroyed after it: the folder is removed once the
  // connections into it are closed.
  static const QTemporaryDir copy;
  static const std::unique_ptr<World> instance = [] {
    const QDir generated(databaseFolder());
    if (!QFileInfo::exists(generated.filePath("complete"))) world();
    QDir(copy.path()).mkpath("Library/Messages");
    // The marker makes the new World skip generation. The write-ahead log goes along because
    // commits not yet folded into chat.db exist only there. The folder is created first, as
    // QFile::copy does not create it.
    for (const char* file : {"complete", "Library/Messages/chat.db", "Library/Messages/chat.db-wal"})
      if (QFileInfo::exists(generated.filePath(file)))
        QFile::copy(generated.filePath(file), QDir(copy.path()).filePath(file));
    return std::make_unique<World>(copy.path());
  }();
  return *instance;
}

}  // namespace lumra::bench
