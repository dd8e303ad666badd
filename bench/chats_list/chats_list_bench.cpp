// The home screen's chat list over three messengers of 5,000 dialogs each: merging a changed
// list into the rows shown (it runs on the GUI thread) and paging a tab anew.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <random>

#include "inbox/chats/chats_list_controller.h"
#include "testing/fake_chat_module/fake_chat_module.h"

namespace {

using lumra::core::DialogType;
using lumra::core::MessengerId;
using lumra::inbox::ChatsListController;
using lumra::inbox::DialogList;

constexpr int kPerModule = 5000;

struct Inbox {
  Inbox() {
    const QDateTime base = QDateTime::currentDateTime().addDays(-30);
    int n = 0;
    for (auto* module : {&imessage, &whatsapp, &telegram}) {
      for (int i = 0; i < kPerModule; ++i, ++n) {
        // One chat in 25 is a group; every third has unread messages.
        const auto type = n % 25 == 0 ? DialogType::group : DialogType::user;
        auto dialog = module->makeDialog(QString::number(i), "Chat " + QString::number(n), type);
        dialog->setDate(base.addSecs(n * 7 % 2'000'000));
        if (n % 3 == 0) dialog->setUnreadCount(n % 7 + 1);
        dialogs.push_back(dialog);
      }
    }
  }
  // The first page shown, as after a tab selection.
  void showFirstPage(ChatsListController& controller) {
    controller.updateDialogs(dialogs);
    auto refreshing = controller.refresh();
    controller.requestNextPage();
    QCoreApplication::processEvents();
  }

  lumra::testing::FakeChatModule imessage{MessengerId::imessage};
  lumra::testing::FakeChatModule whatsapp{MessengerId::whatsapp};
  lumra::testing::FakeChatModule telegram{MessengerId::telegram};
  DialogList dialogs;
};

bool all(const lumra::core::UnifiedDialogEntity&) {
  return true;
}

// A new message in a random chat: it moves to the top of the rows shown.
void BM_MergeAfterOneChange(benchmark::State& state) {
  Inbox inbox;
  ChatsListController controller(all, all);
  inbox.showFirstPage(controller);
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> pick(0, inbox.dialogs.size() - 1);
  QDateTime now = QDateTime::currentDateTime();
  for (auto _ : state) {
    state.PauseTiming();
    now = now.addSecs(1);
    inbox.dialogs[pick(random)]->setDate(now);
    controller.updateDialogs(inbox.dialogs);
    state.ResumeTiming();
    auto merge = controller._mergeDialogLists();
  }
  state.counters["rows"] = static_cast<double>(controller.items().size());
}
BENCHMARK(BM_MergeAfterOneChange)->Unit(benchmark::kMicrosecond);

// A list republished with nothing changed: the merge finds the same rows and stops.
void BM_MergeUnchanged(benchmark::State& state) {
  Inbox inbox;
  ChatsListController controller(all, all);
  inbox.showFirstPage(controller);
  for (auto _ : state) {
    auto merge = controller._mergeDialogLists();
  }
}
BENCHMARK(BM_MergeUnchanged)->Unit(benchmark::kMicrosecond);

// A burst of 50 changes, merged as the timers would: once at its start, once after it.
void BM_BurstOfFiftyChanges(benchmark::State& state) {
  Inbox inbox;
  ChatsListController controller(all, all);
  inbox.showFirstPage(controller);
  QDateTime now = QDateTime::currentDateTime();
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i) {
      now = now.addSecs(1);
      inbox.dialogs[static_cast<std::size_t>(i * 301 % kPerModule)]->setDate(now);
      if (i == 0 || i == 49) auto merge = controller._mergeDialogLists();
    }
  }
}
BENCHMARK(BM_BurstOfFiftyChanges)->Unit(benchmark::kMicrosecond);

// Switching to the Groups tab under the unread filter: the list is paged anew and the first
// page is filtered out of the 15,000 dialogs.
void BM_TabSwitchWithFiltering(benchmark::State& state) {
  Inbox inbox;
  bool groups = false;
  ChatsListController controller(
      [&](const lumra::core::UnifiedDialogEntity& d) { return !groups || d.isGroup(); },
      [](const lumra::core::UnifiedDialogEntity& d) { return d.unreadCount().value_or(0) > 0; });
  inbox.showFirstPage(controller);
  for (auto _ : state) {
    groups = !groups;
    auto refreshing = controller.refresh();
    controller.requestNextPage();
    QCoreApplication::processEvents();
  }
  state.counters["rows"] = static_cast<double>(controller.items().size());
}
BENCHMARK(BM_TabSwitchWithFiltering)->Unit(benchmark::kMicrosecond);

// The first merge after start: no rows shown yet, so every matching dialog becomes a row.
void BM_FirstMergeOfEverything(benchmark::State& state) {
  Inbox inbox;
  for (auto _ : state) {
    state.PauseTiming();
    auto controller = std::make_unique<ChatsListController>(all, all);
    state.ResumeTiming();
    controller->updateDialogs(inbox.dialogs);
    state.PauseTiming();
    controller.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstMergeOfEverything)->Unit(benchmark::kMicrosecond);

}  // namespace
