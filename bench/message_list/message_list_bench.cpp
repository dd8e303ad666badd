// The shared message list over plain rows, in one run, as ratios: opening 10,000 items at the
// bottom against opening 20; the GUI thread's frame times while scrolling 10,000 items from the
// bottom to the top; the heap a shown list takes with 10,000 items against 200, beside what
// the items themselves take.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QScrollBar>
#include <algorithm>
#include <ctime>

#include "conversation/message_list/message_list_view.h"
#include "testing/plain_message_rows/plain_message_rows.h"

namespace {

using lumra::conversation::MessageListItem;
using lumra::conversation::MessageListView;
using lumra::testing::PlainMessageRows;

constexpr int kWidth = 480;
constexpr int kHeight = 720;
constexpr int kScrollStep = 90;  // pixels a frame: a brisk fling

void settle() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

size_t heapInUse() {
  settle();
  malloc_trim(0);
  return mallinfo2().uordblks;
}

// The GUI thread's own time: the machine may be shared, and waiting for a core is not the
// list's doing.
class ThreadTimer {
 public:
  ThreadTimer() { clock_gettime(CLOCK_THREAD_CPUTIME_ID, &_start); }
  double ms() const {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec - _start.tv_sec) * 1e3 + double(now.tv_nsec - _start.tv_nsec) / 1e6;
  }

 private:
  timespec _start{};
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// Opening: the list built, handed its items, shown and painted once.
double openMs(const PlainMessageRows& rows) {
  // The chat view makes the items from its state and hands them over.
  std::vector<MessageListItem> items = rows.items();
  const ThreadTimer timer;
  auto list = std::make_unique<MessageListView>(rows.builder());
  list->resize(kWidth, kHeight);
  list->setItems(std::move(items));
  list->show();
  list->repaint();
  const double ms = timer.ms();
  list.reset();
  settle();
  return ms;
}

void BM_OpenAtBottom(benchmark::State& state) {
  const PlainMessageRows few = PlainMessageRows::generated(20);
  const PlainMessageRows many = PlainMessageRows::generated(10'000);
  openMs(few);  // warm fonts and styles
  std::vector<double> fewMs, manyMs;
  for (auto _ : state) {
    for (int i = 0; i < 25; ++i) {
      fewMs.push_back(openMs(few));
      manyMs.push_back(openMs(many));
    }
  }
  state.counters["open_20_ms"] = median(fewMs);
  state.counters["open_10000_ms"] = median(manyMs);
  state.counters["ratio"] = median(manyMs) / median(fewMs);
}
BENCHMARK(BM_OpenAtBottom)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScrollFrames(benchmark::State& state) {
  const PlainMessageRows rows = PlainMessageRows::generated(10'000);
  MessageListView list(rows.builder());
  list.resize(kWidth, kHeight);
  list.setItems(rows.items());
  list.show();
  settle();
  std::vector<double> frames;
  for (auto _ : state) {
    QScrollBar* bar = list.verticalScrollBar();
    while (bar->value() > 0) {
      const ThreadTimer timer;
      bar->setValue(bar->value() - kScrollStep);
      list.viewport()->repaint();
      settle();
      frames.push_back(timer.ms());
    }
  }
  state.counters["frames"] = double(frames.size());
  state.counters["median_frame_ms"] = median(frames);
  state.counters["p99_frame_ms"] = percentile(frames, 0.99);
  state.counters["p99_over_median"] = percentile(frames, 0.99) / median(frames);
}
BENCHMARK(BM_ScrollFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

// Heap taken by a shown list of `count` items, and by a copy of the items alone.
std::pair<double, double> listKilobytes(int count) {
  auto rows = std::make_unique<PlainMessageRows>(PlainMessageRows::generated(count));
  const size_t withRows = heapInUse();
  auto items = std::make_unique<std::vector<MessageListItem>>(rows->items());
  const size_t withItems = heapInUse();
  auto list = std::make_unique<MessageListView>(rows->builder());
  list->resize(kWidth, kHeight);
  list->setItems(*items);
  list->show();
  list->repaint();
  const size_t shown = heapInUse();
  list.reset();
  items.reset();
  rows.reset();
  return {double(shown - withItems) / 1024, double(withItems - withRows) / 1024};
}

void BM_Memory(benchmark::State& state) {
  listKilobytes(200);  // warm caches that stay
  std::pair<double, double> few, many;
  for (auto _ : state) {
    few = listKilobytes(200);
    many = listKilobytes(10'000);
  }
  state.counters["list_200_kb"] = few.first;
  state.counters["list_10000_kb"] = many.first;
  state.counters["items_10000_kb"] = many.second;
  // Within 1.5 times the list of 200 plus the items' own data: at most 1.
  state.counters["ratio_to_budget"] = many.first / (1.5 * few.first + many.second);
}
BENCHMARK(BM_Memory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
