// One update's way from an account to the one view it concerns, while a busy session keeps
// thousands of others: a filtered subscription per loaded message and per chat. The cost per
// update should not grow with the views that it does not concern.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <nlohmann/json.hpp>

#include "telegram/engine/providers/chats_provider.h"
#include "telegram/engine/providers/messages_provider.h"
#include "testing/in_memory_account/in_memory_account.h"

namespace {

using namespace lumra::telegram;
using lumra::core::Subscription;
using nlohmann::json;

constexpr int kUpdates = 1000;
constexpr std::int64_t kFirstChat = -1000000000000;

std::int64_t chatOf(int i) { return kFirstChat - i; }

// What one loaded message follows, and what one chat's message list follows.
const std::vector<std::string> kMessageTypes = {"updateMessageContent", "updateMessageContentOpened",
                                                "updateMessageEdited",
                                                "updateMessageInteractionInfo"};
const std::vector<std::string> kListTypes = {"updateMessageSendSucceeded",
                                             "updateMessageSendFailed", "updateDeleteMessages",
                                             "updateNewMessage"};

// Delivers `updates` in one burst per iteration and times until `received` counts them all.
void timeDeliveries(benchmark::State& state, lumra::testing::InMemoryAccount& account,
                    const std::vector<json>& updates, int& received) {
  for (auto _ : state) {
    received = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const auto& update : updates) account.deliver(update);
    while (received < int(updates.size()))
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(updates.size()));
  state.counters["per_update"] =
      benchmark::Counter(double(updates.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

// Args: loaded message states, chats followed by a message list. One content update for one
// message state at a time.
void BM_MessageUpdateToItsMessageState(benchmark::State& state) {
  const int messageStates = int(state.range(0));
  const int chats = int(state.range(1));
  lumra::testing::InMemoryAccount account;
  MessagesProvider messages;
  (void)messages.attach(account.toolbox());
  int received = 0;
  std::vector<Subscription> views;
  for (int i = 0; i < chats; ++i)
    views.push_back(messages.filter(kListTypes, [](const MessageUpdate&) {}, chatOf(i)));
  // Message states spread over the chats, a page of 20 per chat; the first one is watched.
  for (int i = 0; i < messageStates; ++i) {
    views.push_back(messages.filter(
        kMessageTypes, [&received, i](const MessageUpdate&) { received += i == 0; },
        chatOf(i / 20), i));
  }
  std::vector<json> updates(kUpdates, {{"@type", "updateMessageContent"},
                                       {"chat_id", chatOf(0)},
                                       {"message_id", 0},
                                       {"new_content", {{"@type", "messageText"}}}});
  timeDeliveries(state, account, updates, received);
  (void)messages.detach();
}
BENCHMARK(BM_MessageUpdateToItsMessageState)
    ->Args({4, 6})
    ->Args({10000, 15000})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Arg: chats followed by a dialog. One title update for one chat at a time.
void BM_ChatUpdateToItsDialog(benchmark::State& state) {
  const int chats = int(state.range(0));
  lumra::testing::InMemoryAccount account;
  ChatsProvider provider;
  (void)provider.attach(account.toolbox());
  int received = 0;
  std::vector<Subscription> views;
  for (int i = 0; i < chats; ++i) {
    views.push_back(provider.filter(chatOf(i), {"updateChatTitle", "updateChatPhoto"},
                                    [&received, i](const ChatUpdate&) { received += i == 0; }));
  }
  std::vector<json> updates(kUpdates,
                            {{"@type", "updateChatTitle"}, {"chat_id", chatOf(0)}, {"title", "t"}});
  timeDeliveries(state, account, updates, received);
  (void)provider.detach();
}
BENCHMARK(BM_ChatUpdateToItsDialog)
    ->Arg(10)
    ->Arg(15000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
