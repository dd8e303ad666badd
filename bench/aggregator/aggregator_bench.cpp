// The merged chat list and the dialog search at inbox scale: three modules of 5,000 dialogs.

#include <benchmark/benchmark.h>

#include <array>

#include "core/aggregator/chat_modules_aggregator.h"
#include "testing/fake_chat_module/fake_chat_module.h"

namespace {

using lumra::core::ChatModulesAggregator;
using lumra::core::DialogType;
using lumra::core::MessengerId;
using lumra::testing::FakeChatModule;

constexpr int kDialogsPerModule = 5000;
const std::array<const char*, 8> kNames{"Anna",   "Joan", "Plan B", "Daniel",
                                        "Hannah", "Team", "Bob",    "Marta"};

struct Inbox {
  Inbox() {
    std::vector<std::unique_ptr<ChatModulesAggregator::Module>> owned;
    for (const auto messengerId :
         {MessengerId::imessage, MessengerId::whatsapp, MessengerId::telegram}) {
      auto module = std::make_unique<FakeChatModule>(messengerId);
      for (int i = 0; i < kDialogsPerModule; ++i) {
        // For i = 9 the title is "Joan 9" (9 % 8 = 1) and, as 9 % 3 is 0, the dialog is a group.
        // Each module gets the same 5,000 titles and ids.
        const QString title =
            QString::fromLatin1(kNames[i % kNames.size()]) + u' ' + QString::number(i);
        module->dialogsOnInit.push_back(module->makeDialog(
            QString::number(i), title, i % 3 ? DialogType::user : DialogType::group, 40 + i % 40));
      }
      // The bare pointer is taken before the move empties module; it stays valid while the
      // aggregator that receives the modules keeps them.
      modules.push_back(module.get());
      owned.push_back(std::move(module));
    }
    aggregator = std::make_unique<ChatModulesAggregator>(std::move(owned));
    aggregator->init();
  }
  ~Inbox() { aggregator->dispose(); }

  std::vector<FakeChatModule*> modules;
  std::unique_ptr<ChatModulesAggregator> aggregator;
};

// Taking the task by value keeps it in this coroutine's frame; out is written once the search
// ends, so its target must live until then.
QCoro::Task<> collect(QCoro::Task<ChatModulesAggregator::DialogList> search,
                      ChatModulesAggregator::DialogList* out) {
  *out = co_await std::move(search);
}

void BM_MergeAfterOneModuleChanges(benchmark::State& state) {
  Inbox inbox;
  auto* whatsapp = inbox.modules[1];
  // A copy made outside the loop, so each round republishes the same content and fetching it is
  // not timed.
  const auto dialogs = *whatsapp->dialogs()->dialogs().value();
  for (auto _ : state) {
    whatsapp->dialogs()->setDialogs(dialogs);  // a new list: the merge runs
    benchmark::DoNotOptimize(inbox.aggregator->dialogs().value()->size());
  }
  state.counters["dialogs"] = static_cast<double>(inbox.aggregator->dialogs().value()->size());
}
BENCHMARK(BM_MergeAfterOneModuleChanges)->Unit(benchmark::kMicrosecond);

// The same publication with no aggregator following the module: the difference to the bench
// above is the aggregator's share.
void BM_PublishWithoutAggregator(benchmark::State& state) {
  // Serves only as the source of the same 5,000 dialogs; the module published below belongs to no
  // aggregator.
  Inbox inbox;
  FakeChatModule whatsapp(MessengerId::whatsapp);
  auto started = whatsapp.init();
  const auto dialogs = *inbox.modules[1]->dialogs()->dialogs().value();
  for (auto _ : state) {
    whatsapp.dialogs()->setDialogs(dialogs);
    benchmark::DoNotOptimize(whatsapp.dialogs()->dialogs().value()->size());
  }
}
BENCHMARK(BM_PublishWithoutAggregator)->Unit(benchmark::kMicrosecond);

void BM_SearchDialogs(benchmark::State& state) {
  Inbox inbox;
  ChatModulesAggregator::DialogList found;
  for (auto _ : state) {
    // A QCoro task starts at the call and the event loop is not run here, so found is filled by
    // the next line only if the search finishes without suspending. With case ignored, five of the
    // eight names contain "an", hence 9,375 of the 15,000 titles.
    auto search = collect(inbox.aggregator->searchDialogs(QStringLiteral("an")), &found);
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["found"] = static_cast<double>(found.size());
}
BENCHMARK(BM_SearchDialogs)->Unit(benchmark::kMicrosecond);

}  // namespace
