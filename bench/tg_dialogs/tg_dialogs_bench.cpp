// The Telegram dialogs over an account without a library: publishing the main list as it fills
// (and the memory its dialogs take), the GUI thread's load while last messages keep changing,
// and one new message's way to its chat's message list as the number of chats grows.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <malloc.h>
#include <nlohmann/json.hpp>

#include "core/analytics/analytics_repository.h"
#include "core/backend/backend_client.h"
#include "core/db/app_database.h"
#include "core/ids/telegram_object_id.h"
#include "core/ids/unified_object_id_mapper.h"
#include "core/l10n/app_localization.h"
#include "features/chat_suggestions/chat_suggestions_lds_sqlite.h"
#include "features/chat_suggestions/chat_suggestions_rds.h"
#include "features/chat_suggestions/chat_suggestions_repository.h"
#include "features/notifications/notification_filter_repository.h"
#include "platform/video_thumbnails/multimedia_video_thumbnails.h"
#include "telegram/engine/accounts/tdlib_providers_combine.h"
#include "telegram/engine/l10n/s.h"
#include "telegram/engine/media/file_downloader.h"
#include "telegram/engine/tdlib_core_exception.h"
#include "telegram/module/dialogs/tg_dialogs_repository.h"
#include "testing/feature_fakes/feature_fakes.h"
#include "testing/in_memory_account/in_memory_account.h"

namespace {

using namespace lumra;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Discards each entry, so log output costs the measured runs nothing.
class SilentLogger final : public core::AppLogger {
 public:
  void log(core::LogEntry) override {}
};

class NoFiles final : public telegram::FileDownloader {
 public:
  // Has no co_await or co_return, so it is a plain function: the exception leaves the call itself,
  // before there is a task to await.
  QCoro::Task<QString> download(std::int64_t fileId, int) override {
    throw telegram::TdlibCoreException("File " + std::to_string(fileId) + " not found", "Bench");
  }
};

// Runs this thread's event loop until done() holds. The test comes before the first batch of
// events and again after each, and there is no timeout, so the condition must be one that
// delivered events will bring about.
void spinUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// The sender is the user whose id equals the chat's, which agrees with the private chats that
// Bed's getChat answer describes.
json textMessage(std::int64_t chatId, std::int64_t id) {
  return {{"@type", "message"},
          {"id", id},
          {"chat_id", chatId},
          {"date", 1'700'000'000 + id},
          {"is_outgoing", false},
          {"sender_id", {{"@type", "messageSenderUser"}, {"user_id", chatId}}},
          {"content",
           {{"@type", "messageText"},
            {"text", {{"@type", "formattedText"}, {"text", "message " + std::to_string(id)}, {"entities", json::array()}}}}}};
}

// Moves the chat within the main list as well: its order is the message id, so the chat with the
// newest message sorts first. The order goes as a string, as TDLib's JSON writes 64-bit integers.
json lastMessageUpdate(std::int64_t chatId, std::int64_t messageId) {
  return {{"@type", "updateChatLastMessage"},
          {"chat_id", chatId},
          {"last_message", textMessage(chatId, messageId)},
          {"positions",
           {{{"@type", "chatPosition"}, {"list", {{"@type", "chatListMain"}}}, {"order", std::to_string(messageId)}}}}};
}

// The heap in use, in kB.
double heapKb() { return double(mallinfo2().uordblks) / 1024.0; }

// Counts the calling thread alone and leaves out time spent asleep, so both readings of a
// difference must come from the same thread.
double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A dialogs repository over an in-memory account whose private chats 1..n TDLib gives out.
class Bed {
 public:
  Bed() {
    // Static set-up that each Bed runs again, also while another Bed is alive, as in
    // BM_NewMessageReachesItsList; it has to bear repetition.
    core::S::load(core::AppLocale{"en", {}});
    telegram::S::load();
    core::UnifiedObjectIdMapper::registerKind<core::TelegramObjectId>();
    QCoro::waitFor(_providers.attach(_account.toolbox()));
    // The reply is worked out from the request, so one handler serves however many chats listChats
    // adds later: id 7 gives "Chat 7", private with user 7.
    _account.answerWith("getChat", [](const json& request) {
      const auto id = request["chat_id"].get<std::int64_t>();
      return json{{"@type", "chat"},
                  {"id", id},
                  {"title", "Chat " + std::to_string(id)},
                  {"type", {{"@type", "chatTypePrivate"}, {"user_id", id}}},
                  {"unread_count", 0},
                  {"notification_settings", {{"@type", "chatNotificationSettings"}, {"mute_for", 0}}},
                  {"permissions", {{"@type", "chatPermissions"}}}};
    });
    for (const char* type : {"openChat", "loadChats"}) _account.answer(type, {{"@type", "ok"}});
    _database = QCoro::waitFor(core::db::openAppDatabase(_dir.filePath("app.db").toStdString()));
    _suggestions = std::make_unique<features::ChatSuggestionsRepository>(
        std::make_unique<features::ChatSuggestionsRDs>(_backend),
        std::make_unique<features::ChatSuggestionsLdsSqlite>(*_database));
    _muteStore = std::make_unique<features::NotificationFilterRepository>(
        _analytics, std::make_unique<testing::MemoryNotificationFilterDs>(), [] { return false; });
    // Finished before the repository below is handed the store.
    QCoro::waitFor(_muteStore->init());
    // Comes last because it dereferences _suggestions and _muteStore, which are null until the
    // steps above.
    repository = std::make_unique<telegram::TgDialogsRepository>(_events, *_suggestions, _sources,
                                                                 *_muteStore, _participants);
  }
  // Takes things down in the reverse of the order they were set up: the repository stops while its
  // store and providers still work, and the detach completes while _account, a member, is still
  // alive.
  ~Bed() {
    repository->dispose();
    _muteStore->dispose();
    QCoro::waitFor(_providers.detach());
  }

  // Chats 1..n join the main list in one burst; returns once all are published.
  void listChats(int n) {
    // The 64-bit counter matters for the shift below: chat 15,000 gets message id 15,728,640,000,
    // beyond 32 bits. The ids rise with the chat number, so each chat has its own place and chat n
    // ends on top.
    for (std::int64_t id = 1; id <= n; ++id) {
      _account.deliver({{"@type", "updateChatAddedToList"}, {"chat_id", id}, {"chat_list", {{"@type", "chatListMain"}}}});
      _account.deliver(lastMessageUpdate(id, id << 20));
    }
    spinUntil([&] { return repository->dialogs().value()->size() == std::size_t(n); });
  }

  testing::InMemoryAccount& account() { return _account; }

 private:
  // Declaration order is also lifetime order. The account comes first and so is destroyed last,
  // and each later member may use the ones above it.
  testing::InMemoryAccount _account;
  platform::MultimediaVideoThumbnails _thumbnails;
  telegram::TdlibProvidersCombine _providers{_thumbnails, {}};
  NoFiles _files;
  // The callbacks capture this, so a Bed must stay at the address where it was built.
  telegram::AccountSources _sources{
      [this]() -> telegram::TdlibProvidersCombine& { return _providers; },
      [this]() -> telegram::FileDownloader& { return _files; }};
  core::AppEventsRepository _events;
  // Declared before the database, so the directory is removed only after the database in it has
  // been destroyed.
  QTemporaryDir _dir;
  std::unique_ptr<core::db::Database> _database;
  core::BackendClient _backend{core::BackendClientOptions{QUrl("http://127.0.0.1:9")}};
  std::unique_ptr<features::ChatSuggestionsRepository> _suggestions;
  SilentLogger _logger;
  QNetworkAccessManager _network;
  core::AnalyticsRepository _analytics{_logger, _network, QUrl()};
  std::unique_ptr<features::NotificationFilterRepository> _muteStore;
  testing::FakeParticipants _participants;

 public:
  // Declared last, so it is destroyed before the objects it was built from.
  std::unique_ptr<telegram::TgDialogsRepository> repository;
};

// Arg: chats. From the burst that lists them to the list that holds them all; with the memory
// the listed dialogs take per 1,000.
void BM_PublishChats(benchmark::State& state) {
  const int chats = int(state.range(0));
  double kbPer1000 = 0;
  for (auto _ : state) {
    // A new Bed for each iteration, since the chats must not be listed already; its set-up stays
    // outside the manual time and below the heap baseline.
    Bed bed;
    const double before = heapKb();
    const auto start = Clock::now();
    bed.listChats(chats);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    // Read after the clock has stopped, with the chats still listed. Growth of 6,000 kB over 1,500
    // chats gives 4,000. Each iteration overwrites the figure, so the counter shows the last one.
    kbPer1000 = (heapKb() - before) * 1000.0 / chats;
  }
  state.counters["kB_per_1000_chats"] = kbPer1000;
}
BENCHMARK(BM_PublishChats)->Arg(1500)->Arg(15000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Arg: chats. A last message changes every 10 ms for 5 s; busy is the GUI thread's CPU time over
// the wall time.
void BM_LastMessageChurn(benchmark::State& state) {
  const int chats = int(state.range(0));
  double busy = 0;
  for (auto _ : state) {
    Bed bed;
    bed.listChats(chats);
    // Above the ids listChats gave out, the highest of which is chats << 20, so each update
    // carries the newest message of the account.
    std::int64_t next = std::int64_t(chats + 1) << 20;
    QTimer tick;
    // Qt's default coarse timer may stray by 5% of the interval; this one aims at millisecond
    // accuracy.
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
      // Walks the chats in turn. With 15,000 chats next starts at 15,729,688,576, so chat 13,577
      // comes first, then 13,578; about 500 ticks fit into the 5 seconds, each for a different
      // chat.
      const std::int64_t chat = 1 + (next % chats);
      bed.account().deliver(lastMessageUpdate(chat, ++next));
    });
    QEventLoop loop;
    QTimer::singleShot(std::chrono::seconds(5), &loop, &QEventLoop::quit);
    const double cpuStart = threadCpuSeconds();
    const auto start = Clock::now();
    tick.start(10);
    loop.exec();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    // One second of CPU time over five of wall time gives 0.2. The iteration time set below is
    // about 5 seconds by design, so this counter is the result to read.
    busy = (threadCpuSeconds() - cpuStart) / wall;
    state.SetIterationTime(wall);
  }
  state.counters["gui_busy_fraction"] = busy;
}
BENCHMARK(BM_LastMessageChurn)->Arg(15000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// One new message of chat 1 at a time, from its delivery to its chat's open message list.
class NewMessages {
 public:
  explicit NewMessages(int chats) : _next(std::int64_t(chats + 1) << 20) {
    _bed.listChats(chats);
    // Must be in place before openChat. The history holds the one message that listChats already
    // gave chat 1 as its last.
    _bed.account().answer("getChatHistory", {{"@type", "messages"}, {"total_count", 1}, {"messages", {textMessage(1, 1 << 20)}}});
    // Points into the repository that _bed owns, so it is valid only as long as _bed is.
    _list = &_bed.repository->getMessagesState(1);
    QCoro::waitFor(_list->openChat());
  }

  // Returns microseconds. The list is expected to hold its newest message at the front, and the
  // span includes building the JSON, which is the same work at either chat count.
  double deliverOneUs() {
    // With 15 chats the first id is 16,777,217, higher than any listed message, so a match at the
    // front can only be this delivery.
    const std::int64_t id = ++_next;
    const auto start = Clock::now();
    _bed.account().deliver({{"@type", "updateNewMessage"}, {"message", textMessage(1, id)}});
    spinUntil([&] { return !_list->messages().empty() && _list->messages().front()->id() == id; });
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  }

 private:
  Bed _bed;
  telegram::TelegramMessagesState* _list = nullptr;
  std::int64_t _next;
};

// Takes a copy because it sorts. The values must not be empty; for an even count it returns the
// upper of the middle two, so of 400 samples the 201st smallest.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// At 15 chats and at 15,000, samples taken in turn so that a busy machine weighs on both alike;
// medians, as one preempted sample says nothing about the list.
void BM_NewMessageReachesItsList(benchmark::State& state) {
  // Both accounts are filled before the loop and stay alive through it, so listing the chats is
  // not part of the samples.
  NewMessages few(15);
  NewMessages many(15'000);
  std::vector<double> fewUs, manyUs;
  for (auto _ : state) {
    for (int i = 0; i < 400; ++i) {
      fewUs.push_back(few.deliverOneUs());
      manyUs.push_back(many.deliverOneUs());
    }
  }
  state.counters["median_15_us"] = median(fewUs);
  state.counters["median_15000_us"] = median(manyUs);
  // Near 1 when delivery does not depend on the number of chats, which differs a thousandfold
  // between the two.
  state.counters["ratio"] = median(manyUs) / median(fewUs);
}
BENCHMARK(BM_NewMessageReachesItsList)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
