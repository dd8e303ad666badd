// The chats page over fake modules holding 15,000 dialogs: the time from process start to the
// page's first painted rows, the resident memory once idle, switching tabs and moving the focus
// down 100 rows with the keys' own operations, painting as it goes, with the start view or the
// chat page in the right pane.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <ctime>
#include <unistd.h>

#include "bench/process_memory.h"
#include "core/ui/theme.h"
#include "core/utils/allocator_arenas.h"
#include "testing/chats_page_scene/chats_page_scene.h"

namespace {

using lumra::bench::heapMegabytes;
using lumra::bench::pumpFor;
using lumra::bench::residentMegabytes;

using lumra::inbox::ChatsTabFilterGroups;
using lumra::inbox::ChatsTabFilterPersonal;

constexpr int kDialogs = 15'000;

// Seconds since boot at which this process started, and now.
double processStartSeconds() {
  QFile stat("/proc/self/stat");
  stat.open(QIODevice::ReadOnly);
  const QByteArray line = stat.readAll();
  // Fields after the command name (which may hold spaces); starttime is field 22.
  const auto fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  return fields.value(19).toDouble() / static_cast<double>(sysconf(_SC_CLK_TCK));
}
double bootSecondsNow() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}
// Notes the first paint of the list with rows in it.
class FirstPaint final : public QObject {
 public:
  bool painted = false;
  double at = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (!painted && event->type() == QEvent::Paint) {
      painted = true;
      at = bootSecondsNow();
    }
    return false;
  }
};

struct Page {
  QTemporaryDir scratch;
  std::unique_ptr<lumra::testing::ChatsPageScene> scene;
  double startupMs = 0;
  double idleMegabytes = 0;
  double idleHeapMegabytes = 0;

  Page() {
    scene = std::make_unique<lumra::testing::ChatsPageScene>(
        scratch.path(), lumra::testing::generatedSeed(kDialogs));
    auto& view = scene->view();
    FirstPaint first;
    view.chatsList().viewport()->installEventFilter(&first);
    scene->show();
    // The page opens on Important, which has no chats yet: show everyone.
    QCoro::waitFor(view.state().splitInboxes().selectFilterTab(ChatsTabFilterPersonal{}));
    while (!first.painted || view.state().chats().filteredChats().empty() ||
           !scene->modulesStarted())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    view.chatsList().viewport()->removeEventFilter(&first);
    startupMs = (first.at - processStartSeconds()) * 1000;
    pumpFor(1000);
    idleMegabytes = residentMegabytes();
    idleHeapMegabytes = heapMegabytes();
  }
};

Page& page() {
  static Page shown;
  return shown;
}

void BM_StartToFirstPaint(benchmark::State& state) {
  auto& shown = page();
  for (auto _ : state) benchmark::DoNotOptimize(shown.startupMs);
  state.counters["start_to_first_paint_ms"] = shown.startupMs;
  state.counters["idle_rss_mb"] = shown.idleMegabytes;
  state.counters["idle_heap_mb"] = shown.idleHeapMegabytes;
}
BENCHMARK(BM_StartToFirstPaint)->Iterations(1);

void BM_SwitchTab(benchmark::State& state) {
  auto& tabs = page().scene->view().state().splitInboxes();
  bool groups = true;
  for (auto _ : state) {
    if (groups) {
      QCoro::waitFor(tabs.selectFilterTab(ChatsTabFilterGroups{}));
    } else {
      QCoro::waitFor(tabs.selectFilterTab(ChatsTabFilterPersonal{}));
    }
    QCoreApplication::processEvents();
    groups = !groups;
  }
}
BENCHMARK(BM_SwitchTab)->Unit(benchmark::kMillisecond);

// Arg 0: the start view stays in the right pane; 1: each focused chat opens in the chat page.
void BM_FocusDown100Rows(benchmark::State& state) {
  auto& scene = *page().scene;
  scene.setChatPageEnabled(state.range(0) == 1);
  auto& view = scene.view();
  QCoro::waitFor(view.state().splitInboxes().selectFilterTab(ChatsTabFilterPersonal{}));
  auto& focusing = view.state().focusing();
  for (auto _ : state) {
    state.PauseTiming();
    focusing.focusIndex(std::nullopt);
    view.chatsList().scrollToTop();
    QCoreApplication::processEvents();
    state.ResumeTiming();
    for (int i = 0; i < 100; ++i) {
      focusing.focusNext();
      QCoreApplication::processEvents();
    }
    if (focusing.focusedTileIndex() != 99) state.SkipWithError("the focus did not reach row 100");
  }
}
BENCHMARK(BM_FocusDown100Rows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  // As the program starts.
  lumra::core::limitAllocatorArenas();
  lumra::core::fixAllocatorMapThreshold();
  QApplication app(argc, argv);
  QApplication::setPalette(lumra::core::ui::appTheme().palette());
  page();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  page().scene.reset();
  return 0;
}
