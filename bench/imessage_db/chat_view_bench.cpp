// The iMessage chat view over the generated Messages database, in one run, as ratios: opening
// the chat of 20,000 messages up to the first painted frame of its newest rows against the same
// for a chat of 100, and the frames painted while scrolling 300 messages back in the large chat.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>

#include "bench/executed_time.h"
#include "bench/thread_time.h"
#include "chat_messages_world.h"
#include "conversation/message_list/message_list_view.h"
#include "core/events/send_later_mode_hand_off.h"
#include "features/drafts/drafts_repository.h"
#include "features/drafts/drafts_sqlite_ds.h"
#include "imessage/chat_view/imessage_chat_view.h"
#include "testing/chats_page_scene/chats_page_scene.h"
#include "testing/imessage_chat_host/one_chat_dialogs.h"

namespace {

using namespace lumra;
using namespace lumra::bench;

constexpr int kScrollStep = 90;  // pixels a frame: a brisk fling
constexpr int kScrollBack = 300;

// What a chat view reads from the scopes, over the chats page's services.
struct Host {
  QTemporaryDir dir;
  testing::ChatsPageScene page{dir.path(), {}, false};
  features::DraftsRepository drafts{page.conversation().appEvents,
                                    std::make_unique<features::DraftsSqliteDs>(page.database())};
  core::SendLaterModeHandOff handOff{page.conversation().appEvents};
  testing::OneChatDialogs dialogs;

  std::unique_ptr<IMessageChatView> open(IMessageChatMessagesState& state) {
    dialogs.state = &state;
    auto view = std::make_unique<IMessageChatView>(
        IMessageChatServices{page.conversation(), dialogs, drafts, handOff},
        IMessageObjectId(state.chat().guid), true, nullptr);
    view->resize(760, 720);
    view->show();
    return view;
  }
};

// Made on first use and gone before the application: the chats page leans on it to the end.
std::unique_ptr<Host> hostInstance;

Host& host() {
  if (!hostInstance) hostInstance = std::make_unique<Host>();
  return *hostInstance;
}

// The newest rows are built and the list has no page on its way; then one frame is painted.
void waitForFirstFrame(IMessageChatView& view, IMessageChatMessagesState& state) {
  spinUntil([&] {
    auto* list = view.list();
    return list && !state.isLoading() && list->builtRowCount() > 3 &&
           list->rowOf(IMessageChatView::messageKey(
               std::get<MessageChatItem>(state.items().front()).message->guid));
  });
  // The updates that showing the rows asked for come before the frame, as in the event loop,
  // not after it as a repaint of the whole view in the first scroll frame.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
  view.repaint();
}

// The view goes, then the list once the sync that the view started has ended.
void close(std::unique_ptr<IMessageChatView> view,
           std::unique_ptr<IMessageChatMessagesState> list) {
  view.reset();
  run(list->syncMessages());
  list->dispose();
}

void BM_OpenToFirstFrame(benchmark::State& state) {
  world();
  host();
  const QString guid = state.range(0) ? kLargeGuid : kSmallGuid;
  for (auto _ : state) {
    state.PauseTiming();
    auto list = world().open(guid);
    state.ResumeTiming();
    auto view = host().open(*list);
    waitForFirstFrame(*view, *list);
    state.PauseTiming();
    close(std::move(view), std::move(list));
    state.ResumeTiming();
  }
  state.SetLabel(state.range(0) ? "chat of 20,000" : "chat of 100");
}
BENCHMARK(BM_OpenToFirstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each frame scrolls one step up and paints; older pages load on the way as the list asks (their
// reads run on the query worker). Counters: the GUI thread's time per frame, and the slowest
// frame in executed time, which a stall of a virtual machine's core does not inflate.
void BM_ScrollBack300(benchmark::State& state) {
  std::vector<double> frames;
  double slowestExecuted = 0;
  const ExecutedTime executed;
  for (auto _ : state) {
    state.PauseTiming();
    auto list = world().open(kLargeGuid);
    auto view = host().open(*list);
    waitForFirstFrame(*view, *list);
    state.ResumeTiming();
    auto* bar = view->list()->verticalScrollBar();
    const auto& layout = view->list()->layout();
    // How many rows, from the newest, lie below the viewport's top edge.
    const auto rowsScrolled = [&] {
      const qint64 top = bar->maximum() - bar->value() + view->list()->viewport()->height();
      return layout.indexRange(0, top).second + 1;
    };
    for (int frame = 0; frame < 5000 && rowsScrolled() < kScrollBack; ++frame) {
      const double start = threadMs();
      const double executedStart = executed.ms();
      bar->setValue(bar->value() - kScrollStep);
      // Delivers the viewport's update: one paint a frame, as on screen.
      QCoreApplication::processEvents();
      frames.push_back(threadMs() - start);
      slowestExecuted = std::max(slowestExecuted, executed.ms() - executedStart);
    }
    state.PauseTiming();
    close(std::move(view), std::move(list));
    state.ResumeTiming();
  }
  std::sort(frames.begin(), frames.end());
  state.counters["frames"] = double(frames.size());
  state.counters["median_ms"] = frames[frames.size() / 2];
  state.counters["p95_ms"] = frames[std::min(frames.size() - 1, frames.size() * 95 / 100)];
  state.counters["max_ms"] = frames.back();
  state.counters["max_executed_ms"] = executed.available() ? slowestExecuted : -1;
}
BENCHMARK(BM_ScrollBack300)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  hostInstance.reset();
  return 0;
}
