// The WhatsApp module's first load at account scale: 5,000 chats on the fake page, from the
// page's ready report to the sync's end with every chat in the aggregator's merged list, set
// against a bare evaluation of the page's chat-list script in the same browser.
// Run it in a network namespace with only loopback: it starts Chromium.

#include <benchmark/benchmark.h>

#include "bench/whatsapp/signed_in_module.h"

namespace {

using namespace lumra;
using lumra::bench::SignedInModule;
using lumra::bench::waitFor;
using nlohmann::json;

constexpr int kChats = 5000;

json account() {
  json chats = json::array();
  for (int i = 0; i < kChats; ++i) {
    const auto id = "49151" + std::to_string(1'000'000 + i) + "@c.us";
    chats.push_back({{"id", id},
                     {"title", "Chat " + std::to_string(i)},
                     {"messages", json::array({{{"id", "M" + std::to_string(i)},
                                                {"body", "Hello " + std::to_string(i)},
                                                {"t", 1'700'000'000 + i}}})}});
  }
  return {{"me", bench::kMe}, {"chats", chats}};
}

void BM_ChatListScript(benchmark::State& state) {
  SignedInModule module(account(), kChats);
  for (auto _ : state) {
    const auto chats =
        QCoro::waitFor(module.module->client()->evaluate("async () => window.WWebJS.getChats()"));
    benchmark::DoNotOptimize(chats.size());
  }
  state.counters["chats"] = kChats;
}
BENCHMARK(BM_ChatListScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A signed-out list (as after a log-out) filled again by the page's next ready report.
void BM_ReadyToAllChatsMerged(benchmark::State& state) {
  SignedInModule module(account(), kChats);
  auto& stream = module.module->client()->eventsStream();
  for (auto _ : state) {
    state.PauseTiming();
    module.dialogs().clearData();
    stream.add(whatsapp::StateChangedEvent{});
    waitFor([&] { return module.mergedCount() == 0; });
    state.ResumeTiming();
    stream.add(whatsapp::ReadyEvent{});
    waitFor([&] { return module.progress() == 1.0 && module.mergedCount() == kChats; });
  }
  state.counters["chats"] = static_cast<double>(module.mergedCount());
}
BENCHMARK(BM_ReadyToAllChatsMerged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
