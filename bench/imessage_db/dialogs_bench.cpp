// The iMessage dialogs over a generated Messages database of 1,000,000 messages in 9,800 chats:
// one page of chats as the sync reads it, the first list published, a sync after one new
// message in the fifth chat, the whole first sync with the longest stretch the GUI thread was
// held, and the teardown's longest turn. Compare the ratios within one run.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "bench/executed_time.h"
#include "bench/thread_time.h"
#include "chat_messages_world.h"
#include "core/analytics/analytics_repository.h"
#include "core/events/app_events_repository.h"
#include "core/utils/utils.h"
#include "features/drafts/drafts_repository.h"
#include "features/drafts/drafts_sqlite_ds.h"
#include "features/groups/groups_repository.h"
#include "features/groups/groups_sqlite_ds.h"
#include "features/notifications/notification_filter_repository.h"
#include "imessage/module/imessage_dialogs_repository.h"
#include "imessage/module/imessage_participants_repository.h"

namespace {

using namespace lumra;
using namespace lumra::imessage;
using namespace lumra::bench;

ChatsSearchParams pageParams(std::int64_t offset = 0) {
  return {.globGuid = false,
          .withParticipants = false,
          .withAttachmentsInLastMessage = true,
          .withArchived = true,
          .withLastMessage = true,
          .offset = offset,
          .limit = IMessageDialogsRepository::kPageSize,
          .orderBy = QStringLiteral("chat.ROWID"),
          .orderByLastMessageDate = true};
}

// The stores the root scope gives the dialogs.
struct Stores {
  core::AppEventsRepository events;
  QNetworkAccessManager network;
  core::AnalyticsRepository analytics{copiedWorld().logger, network, QUrl()};
  features::GroupsRepository groups{
      std::make_unique<features::GroupsSqliteDs>(*copiedWorld().appDb)};
  features::DraftsRepository drafts{
      events, std::make_unique<features::DraftsSqliteDs>(*copiedWorld().appDb)};
  features::NotificationFilterRepository muteStore{
      analytics, std::make_unique<testing::MemoryNotificationFilterDs>(), [] { return false; }};
  IMessageParticipantsRepository participants{*copiedWorld().trivane, copiedWorld().people};

  Stores() {
    run(muteStore.init());
    // As the module does before its first sync.
    core::Utils::loadPhoneNumberTables().waitForFinished();
  }
  ~Stores() { muteStore.dispose(); }

  std::unique_ptr<IMessageDialogsRepository> dialogs() {
    auto& w = copiedWorld();
    return std::make_unique<IMessageDialogsRepository>(
        *w.trivane, &participants,
        IMessageDialogsServices{.logger = w.logger,
                                .people = w.people,
                                .groups = groups,
                                .notificationFilter = muteStore,
                                .chatSuggestions = *w.suggestions,
                                .drafts = drafts,
                                .events = events,
                                .analytics = analytics,
                                .windowFocus = w.focus,
                                .clock = w.clock});
  }
};

// The longest stretch between two turns of the event loop while it runs: in wall time, in the
// GUI thread's own time, which leaves out waiting for a core on a shared machine, and in its
// executed time, which also leaves out the stalls of a virtual machine's core.
class HoldProbe {
 public:
  HoldProbe() {
    _timer.setInterval(0);
    QObject::connect(&_timer, &QTimer::timeout, [this] {
      const double now = threadMs();
      const double executed = _executed.ms();
      _longest = std::max(_longest, _sinceLast.nsecsElapsed());
      _longestOwn = std::max(_longestOwn, now - _lastOwn);
      _longestExecuted = std::max(_longestExecuted, executed - _lastExecuted);
      _sinceLast.restart();
      _lastOwn = now;
      _lastExecuted = executed;
    });
    _sinceLast.start();
    _lastOwn = threadMs();
    _lastExecuted = _executed.ms();
    _timer.start();
  }
  double longestMs() const { return static_cast<double>(_longest) / 1e6; }
  double longestOwnMs() const { return _longestOwn; }
  // Negative where the machine cannot tell executed time.
  double longestExecutedMs() const { return _executed.available() ? _longestExecuted : -1; }

 private:
  QTimer _timer;
  QElapsedTimer _sinceLast;
  qint64 _longest = 0;
  double _lastOwn = 0;
  double _longestOwn = 0;
  ExecutedTime _executed;
  double _lastExecuted = 0;
  double _longestExecuted = 0;
};

// Half a second of the event loop: what a repository left queued as it went.
void settleEvents() {
  const auto until = QDateTime::currentMSecsSinceEpoch() + 500;
  spinUntil([&] { return QDateTime::currentMSecsSinceEpoch() >= until; });
}

// The teardown frees its objects between blocks that live on, and glibc sorts such freed
// blocks into its bins only as later allocations too large for its per-thread cache come by,
// up to 10,000 blocks each. Left alone, the next sync's first page would pay for all of the
// previous repository's teardown in one turn: its own allocations are the first such.
void settleAllocator() {
  constexpr std::size_t kBeyondThreadCache = 4096;
  constexpr int kAllocations = 1'000;  // room for ten million freed blocks
  for (int i = 0; i < kAllocations; ++i) {
    void* block = std::malloc(kBeyondThreadCache);
    benchmark::DoNotOptimize(block);
    std::free(block);
  }
}

// What a torn-down repository left: its queued events and its freed blocks.
void settleTeardown() {
  settleEvents();
  settleAllocator();
}

bool allStatesLoaded(IMessageDialogsRepository& dialogs) {
  for (const auto& [guid, state] : dialogs.messagesStates())
    if (state->isLoading()) return false;
  return dialogs.messagesStates().size() == dialogs.dialogs().value()->size();
}

// Another connection's commit, as Messages makes one for each message: the next page read
// starts a new listing.
void commitOneMessage() {
  auto& w = copiedWorld();
  const auto chat = w.rowId("SELECT ROWID FROM chat WHERE guid = ?", kSmallGuid);
  w.sim.app.fixture().addMessage(
      {.guid = "page-" + std::to_string(w.runStamp) + "-" + std::to_string(w.added++),
       .chats = {chat},
       .date = testing::messagesDate(QDateTime::currentDateTimeUtc()),
       .text = "One more"});
}

// The first page of ten chats of a sync, as it reads it through Trivane's query worker: every
// chat is ordered by its newest message.
void BM_DialogsPageRead(benchmark::State& state) {
  copiedWorld();
  for (auto _ : state) {
    state.PauseTiming();
    commitOneMessage();
    state.ResumeTiming();
    benchmark::DoNotOptimize(run(copiedWorld().trivane->getChats(pageParams())));
  }
}
BENCHMARK(BM_DialogsPageRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// A later page of the same sync, in the order its first page read.
void BM_DialogsNextPageRead(benchmark::State& state) {
  commitOneMessage();
  run(copiedWorld().trivane->getChats(pageParams()));
  const auto params = pageParams(50 * IMessageDialogsRepository::kPageSize);
  for (auto _ : state) benchmark::DoNotOptimize(run(copiedWorld().trivane->getChats(params)));
}
BENCHMARK(BM_DialogsNextPageRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// From a new repository's first sync to its first list, measured as the page read is: on a
// quiet query worker that has just read the page. The previous repository goes untimed.
void BM_FirstPublication(benchmark::State& state) {
  Stores stores;
  std::unique_ptr<IMessageDialogsRepository> previous;
  for (auto _ : state) {
    state.PauseTiming();
    previous.reset();
    // Queued behind whatever the previous repository's lists still asked for.
    run(copiedWorld().trivane->getChats(pageParams()));
    state.ResumeTiming();
    auto dialogs = stores.dialogs();
    bool published = false;
    auto listening = dialogs->dialogs().listen([&](const auto&) { published = true; });
    auto syncing = dialogs->sync();
    spinUntil([&] { return published; });
    state.PauseTiming();
    listening.cancel();
    run(std::move(syncing));
    spinUntil([&] { return allStatesLoaded(*dialogs); });
    previous = std::move(dialogs);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstPublication)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A sync after one incoming message in the fifth chat of the list: one page, that chat on top.
void BM_SyncAfterOneNewMessage(benchmark::State& state) {
  Stores stores;
  auto dialogs = stores.dialogs();
  run(dialogs->sync());
  spinUntil([&] { return allStatesLoaded(*dialogs); });
  auto& w = copiedWorld();
  for (auto _ : state) {
    state.PauseTiming();
    const auto fifth = dialogs->dialogs().value()->at(4)->id().as<IMessageObjectId>().nativeValue();
    const auto chat = w.rowId("SELECT ROWID FROM chat WHERE guid = ?", fifth);
    w.sim.app.fixture().addMessage(
        {.guid = "one-" + std::to_string(w.runStamp) + "-" + std::to_string(w.added++),
         .chats = {chat},
         .date = testing::messagesDate(QDateTime::currentDateTimeUtc()),
         .text = "One more"});
    state.ResumeTiming();
    run(dialogs->sync());
    state.PauseTiming();
    if (dialogs->dialogs().value()->front()->id().as<IMessageObjectId>().nativeValue() != fifth)
      state.SkipWithError("the chat did not move to the top");
    spinUntil([&] { return allStatesLoaded(*dialogs); });
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SyncAfterOneNewMessage)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every chat listed and every list's newest message loaded, with the longest GUI-thread hold.
void BM_WholeFirstSync(benchmark::State& state) {
  // The benchmark before tore down a synced repository of its own.
  settleTeardown();
  Stores stores;
  double longest = 0;
  double longestOwn = 0;
  double longestExecuted = 0;
  std::size_t listed = 0;
  for (auto _ : state) {
    auto dialogs = stores.dialogs();
    {
      HoldProbe probe;
      run(dialogs->sync());
      spinUntil([&] { return allStatesLoaded(*dialogs); });
      longest = std::max(longest, probe.longestMs());
      longestOwn = std::max(longestOwn, probe.longestOwnMs());
      longestExecuted = std::max(longestExecuted, probe.longestExecutedMs());
    }
    listed = dialogs->dialogs().value()->size();
    // The next sync's probe is not to see this repository's teardown.
    state.PauseTiming();
    dialogs.reset();
    settleTeardown();
    state.ResumeTiming();
  }
  state.counters["longest_hold_ms"] = longest;
  state.counters["longest_own_hold_ms"] = longestOwn;
  state.counters["longest_executed_hold_ms"] = longestExecuted;
  state.counters["dialogs"] = static_cast<double>(listed);
}
BENCHMARK(BM_WholeFirstSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// A synced repository going, as at sign-out: the longest turn of the event loop from its
// destruction until the last of its chats' lists is freed.
void BM_Teardown(benchmark::State& state) {
  settleTeardown();
  Stores stores;
  double destruction = 0;  // the repository's own destructor, in wall time
  double longest = 0;
  double longestOwn = 0;
  double longestExecuted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto dialogs = stores.dialogs();
    run(dialogs->sync());
    spinUntil([&] { return allStatesLoaded(*dialogs); });
    settleEvents();
    std::vector<std::weak_ptr<IMessageChatMessagesState>> lists;
    for (const auto& [guid, list] : dialogs->messagesStates()) lists.push_back(list);
    state.ResumeTiming();
    {
      HoldProbe probe;
      QElapsedTimer destroying;
      destroying.start();
      dialogs.reset();
      destruction = std::max(destruction, destroying.nsecsElapsed() / 1e6);
      spinUntil(
          [&] { return std::ranges::all_of(lists, [](const auto& l) { return l.expired(); }); });
      // One more turn, so the probe also sees a turn that freed everything before it ended.
      QCoreApplication::processEvents();
      longest = std::max(longest, probe.longestMs());
      longestOwn = std::max(longestOwn, probe.longestOwnMs());
      longestExecuted = std::max(longestExecuted, probe.longestExecutedMs());
    }
    state.PauseTiming();
    settleTeardown();
    state.ResumeTiming();
  }
  state.counters["destruction_ms"] = destruction;
  state.counters["longest_turn_ms"] = longest;
  state.counters["longest_own_turn_ms"] = longestOwn;
  state.counters["longest_executed_turn_ms"] = longestExecuted;
}
BENCHMARK(BM_Teardown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
