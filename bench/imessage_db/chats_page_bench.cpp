// One page of the chat list, as the dialogs read it, on the generated Messages database of
// 1,000,000 messages whose newest chat is the one of 20,000: the page as first written against
// the page read now.
#include <benchmark/benchmark.h>

#include "baseline_chats_page.h"
#include "chat_messages_world.h"

namespace {

using lumra::bench::world;

void BM_ChatsPageBaseline(benchmark::State& state) {
  auto& db = world().reader;
  for (auto _ : state) benchmark::DoNotOptimize(lumra::imessage::baselineChatsPage(db, 0, 10));
}
BENCHMARK(BM_ChatsPageBaseline)->Unit(benchmark::kMillisecond);

void BM_ChatsPage(benchmark::State& state) {
  auto& db = world().reader;
  for (auto _ : state) benchmark::DoNotOptimize(lumra::imessage::chatsPage(db, 0, 10));
}
BENCHMARK(BM_ChatsPage)->Unit(benchmark::kMillisecond);

// A page further down, where the long chat is not.
void BM_ChatsPageDeep(benchmark::State& state) {
  auto& db = world().reader;
  for (auto _ : state) benchmark::DoNotOptimize(lumra::imessage::chatsPage(db, 5000, 10));
}
BENCHMARK(BM_ChatsPageDeep)->Unit(benchmark::kMillisecond);

}  // namespace
