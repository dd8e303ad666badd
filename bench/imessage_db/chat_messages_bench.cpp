// One iMessage chat's message list over a generated Messages database of 1,000,000 messages:
// the first load and pages in a chat of 20,000 against a chat of 100, the list's own page
// (items, tapbacks, texts) against its raw read, and a sync after 40 new messages against its
// reads. Compare the ratios within one run.
#include <benchmark/benchmark.h>

#include "chat_messages_world.h"
#include "imessage/db_queries/messages_queries.h"

namespace {

using namespace lumra;
using namespace lumra::imessage;
using namespace lumra::bench;

// The guid `back` messages before the newest of the chat.
QString guidAt(const QString& chat, int back) {
  return MessagesQueries::getMessages(world().reader, {.chatGuid = chat, .offset = back, .limit = 1})
      .items.front()
      .guid;
}

GetMessagesParams pageParams(int which) {
  switch (which) {
    case 0: return {.chatGuid = kSmallGuid, .limit = 30};
    case 1: return {.chatGuid = kLargeGuid, .limit = 30};
    default: return {.chatGuid = kLargeGuid, .limit = 30, .olderThanGuid = guidAt(kLargeGuid, 10'000)};
  }
}
const char* pageName(int which) {
  return which == 0 ? "chat of 100" : which == 1 ? "chat of 20,000" : "20,000, 10,000 back";
}

// The query alone, on a connection of its own.
void BM_RawFirstLoad(benchmark::State& state) {
  world();  // built before the timing starts
  const auto guid = state.range(0) ? kLargeGuid : kSmallGuid;
  for (auto _ : state)
    benchmark::DoNotOptimize(MessagesQueries::getMessages(world().reader, {.chatGuid = guid, .limit = 1}));
  state.SetLabel(state.range(0) ? "chat of 20,000" : "chat of 100");
}
BENCHMARK(BM_RawFirstLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RawPage(benchmark::State& state) {
  const auto params = pageParams(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(MessagesQueries::getMessages(world().reader, params));
  state.SetLabel(pageName(state.range(0)));
}
BENCHMARK(BM_RawPage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A page read through Trivane's query worker, as the list reads it.
void BM_TrivanePage(benchmark::State& state) {
  const auto params = pageParams(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(run(world().trivane->getMessages(params)));
  state.SetLabel(pageName(state.range(0)));
}
BENCHMARK(BM_TrivanePage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The list's older page: the same read, then items, tapbacks and texts.
void BM_StatePage(benchmark::State& state) {
  const auto params = pageParams(state.range(0));
  auto list = world().open(params.chatGuid);
  for (auto _ : state) {
    state.PauseTiming();
    list->reset(std::nullopt);
    state.ResumeTiming();
    run(list->loadNextPage(params.olderThanGuid));
  }
  state.SetLabel(pageName(state.range(0)));
}
BENCHMARK(BM_StatePage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A sync that finds 40 new messages in the large chat, against the reads it needs.
void BM_Sync40(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto list = world().open(kLargeGuid);
    world().addNewMessages();
    state.ResumeTiming();
    run(list->syncMessages());
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Sync40)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sync40Reads(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto cursor = guidAt(kLargeGuid, 0);
    world().addNewMessages();
    state.ResumeTiming();
    for (;;) {
      auto page = run(world().trivane->getMessages(
          {.chatGuid = kLargeGuid, .limit = 30, .newerThanGuid = cursor, .order = "ASC"}));
      if (page.items.empty()) break;
      cursor = page.items.back().guid;
    }
  }
}
BENCHMARK(BM_Sync40Reads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
