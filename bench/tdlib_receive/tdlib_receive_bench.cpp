// TDLib objects per second from td_receive to a subscriber on the GUI thread, against the
// scripted library emitting a mix of 1-4 KB updates such as a busy account gets at sign-in.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QLibrary>
#include <QDir>
#include <QFile>
#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <random>

#include "core/ports/named_port_registry.h"
#include "platform/video_thumbnails/multimedia_video_thumbnails.h"
#include "telegram/engine/client/tdlib_client.h"
#include "telegram/engine/client/tdlib_toolbox.h"
#include "telegram/engine/providers/chat_lists_provider.h"
#include "telegram/engine/providers/chats_provider.h"
#include "telegram/engine/providers/connection_state_provider.h"
#include "telegram/engine/providers/entity_providers.h"
#include "telegram/engine/providers/files_provider.h"
#include "telegram/engine/providers/full_info_providers.h"
#include "telegram/engine/providers/messages_provider.h"
#include "telegram/engine/providers/options_provider.h"
#include "telegram/engine/providers/proxy_provider.h"
#include "telegram/engine/providers/scheduled_messages_provider.h"
#include "telegram/engine/providers/scope_notification_settings_provider.h"
#include "telegram/engine/providers/storage_provider.h"
#include "telegram/engine/receive/tdlib_receive_manager.h"
#include "telegram/engine/tdlib/td_json_library.h"

namespace {

using namespace lumra::telegram;
using nlohmann::json;

constexpr int kObjects = 5000;
constexpr int kChats = 500;
constexpr int kProviders = 20;
constexpr int kViews = 50;
const QString kLibrary = QStringLiteral(LUMRA_FAKE_TDJSON_PATH);

// Draws single characters from the string, not whole words, until `out` has exactly `length` of
// them; the minus one keeps the terminating zero out. A length of zero or less gives an empty
// string.
std::string text(std::mt19937& random, int length) {
  static const char words[] = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do ";
  std::string out;
  while (int(out.size()) < length) out += words[random() % (sizeof(words) - 1)];
  return out;
}

json message(std::mt19937& random, std::int64_t chatId) {
  // The id is widened to 64 bits before the shift, so a 32-bit draw shifted by 20 takes at most 52
  // bits and stays positive; ids are thus multiples of 1048576. The text is 700 to 3199 characters
  // long.
  return {{"@type", "message"},
          {"id", std::int64_t(random()) << 20},
          {"chat_id", chatId},
          {"sender_id", {{"@type", "messageSenderUser"}, {"user_id", random() % 100000}}},
          {"date", 1700000000 + random() % 100000},
          {"is_outgoing", random() % 2 == 0},
          {"can_be_edited", false},
          {"interaction_info", nullptr},
          {"content",
           {{"@type", "messageText"},
            {"text",
             {{"@type", "formattedText"},
              {"text", text(random, 700 + random() % 2500)},
              {"entities", json::array({{{"@type", "textEntity"},
                                         {"offset", 0},
                                         {"length", 5},
                                         {"type", {{"@type", "textEntityTypeBold"}}}}})}}}}}};
}

// The mix: new messages, last-message changes, users and read states, every fourth object a
// new message. With a client id the objects are that client's updates.
std::string updatesScript(int clientId = 0) {
  // The fixed seed makes every call draw the same sequence, so runs and benchmarks get the same
  // objects apart from the client id.
  std::mt19937 random(7);
  json objects = json::array();
  for (int i = 0; i < kObjects; ++i) {
    const std::int64_t chat = -1000000000000 - std::int64_t(random() % kChats);
    // Each of the four kinds gets 1250 of the 5000 objects. BM_PipelineToProvidersAndViews counts
    // on a quarter being new messages, so a change here must be matched in its
    // expectedNewMessages.
    switch (i % 4) {
      case 0:
        objects.push_back({{"@type", "updateNewMessage"}, {"message", message(random, chat)}});
        break;
      case 1:
        objects.push_back({{"@type", "updateChatLastMessage"},
                           {"chat_id", chat},
                           {"last_message", message(random, chat)},
                           {"positions", json::array()}});
        break;
      case 2:
        objects.push_back(
            {{"@type", "updateUser"},
             {"user",
              {{"@type", "user"},
               {"id", random() % 100000},
               {"first_name", text(random, 12)},
               {"last_name", text(random, 12)},
               {"usernames", {{"@type", "usernames"}, {"active_usernames", {"someone"}}}},
               {"phone_number", "15550100"},
               {"status", {{"@type", "userStatusRecently"}}},
               {"profile_photo", nullptr},
               {"emoji_status", nullptr},
               {"is_contact", true},
               {"restriction_reason", text(random, 900)},
               {"type", {{"@type", "userTypeRegular"}}}}}});
        break;
      default:
        objects.push_back({{"@type", "updateChatReadInbox"},
                           {"chat_id", chat},
                           {"last_read_inbox_message_id", std::int64_t(random()) << 20},
                           {"unread_count", random() % 50},
                           {"draft_note", text(random, 1000 + random() % 2000)}});
    }
  }
  // Zero stands for no client: the objects then go out without an `@client_id` field.
  if (clientId != 0) {
    for (auto& object : objects) object["@client_id"] = clientId;
  }
  return json{{"emit", objects}}.dump();
}

const std::string& script() {
  // Built on the first call and kept, so later iterations and benchmarks don't generate and dump
  // 5000 objects again.
  static const std::string text = updatesScript();
  return text;
}

// Per thread name: nanoseconds on a core and waiting for one, from the kernel's scheduler
// statistics. CPU time per object says what each thread costs whatever the machine's load.
struct ThreadTimes {
  std::map<std::string, std::pair<double, double>> byThread;

  static ThreadTimes now() {
    ThreadTimes times;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
      QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
      // A thread can end between the listing and the reads, and its files go with it; such a
      // thread is skipped.
      if (!comm.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly)) continue;
      const auto fields = QString::fromLatin1(stat.readAll()).split(u' ');
      if (fields.size() < 2) continue;
      // Threads that share a name add up in one entry, so a pool of equally named threads shows as
      // one.
      auto& entry = times.byThread[comm.readAll().trimmed().toStdString()];
      entry.first += fields[0].toDouble();
      entry.second += fields[1].toDouble();
    }
    return times;
  }
};

// Adds what each thread spent between `before` and now to the counters.
void addThreadTimes(const ThreadTimes& before, std::map<std::string, double>& onCpu,
                    std::map<std::string, double>& waiting) {
  const auto after = ThreadTimes::now();
  for (const auto& [thread, times] : after.byThread) {
    auto found = before.byThread.find(thread);
    // The kernel's figures run from a thread's start, so only the difference belongs to this
    // stretch; a name not seen before started since, and counts from zero.
    const auto start = found == before.byThread.end() ? std::pair{0.0, 0.0} : found->second;
    onCpu[thread] += times.first - start.first;
    waiting[thread] += times.second - start.second;
  }
}

void reportThreadTimes(benchmark::State& state, const std::map<std::string, double>& onCpu,
                       const std::map<std::string, double>& waiting) {
  // The maps hold sums over all iterations, so they are divided by all objects delivered: 3
  // iterations make 15,000.
  const double objects = double(state.iterations()) * kObjects;
  for (const auto& [thread, ns] : onCpu) {
    // Leaves out threads under 50 ns an object: with one iteration of 5000 objects, those that
    // used less than 250,000 ns. A thread that mostly waited is dropped too, as only time on a
    // core is tested.
    if (ns / objects < 0.05e3) continue;
    state.counters["cpu_us/obj " + thread] = ns / objects / 1e3;
    // at() finds every name, because addThreadTimes writes both maps under the same keys.
    state.counters["wait_us/obj " + thread] = waiting.at(thread) / objects / 1e3;
  }
}

void play(const std::string& text) {
  // Static, so the library is opened once and stays loaded between calls. It is the same path the
  // benchmarks open, so the script reaches the library they read from.
  static QLibrary fake(kLibrary);
  auto fn = reinterpret_cast<int (*)(const char*)>(fake.resolve("fake_tdjson_play"));
  fn(text.c_str());
}

// Declared before the pipeline's manager, so it waits last: the next benchmark may read TDLib
// itself, and a reader still running would take its objects.
struct PipelineEnd {
  ~PipelineEnd() {
    // Runs events while the registrant's port name is still registered, so that work posted to
    // this thread can go on; the wait has no time limit.
    while (lumra::core::NamedPortRegistry::global().lookupPortByName<RegistrantMessage>(
        kRegistrantPortName)) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
  }
};

// Baseline: td_receive and one JSON decode per object, on one thread.
void BM_ReceiveAndDecode(benchmark::State& state) {
  auto library = TdJsonLibrary::open(kLibrary);
  std::map<std::string, double> onCpu, waiting;
  for (auto _ : state) {
    play(script());
    const auto threads = ThreadTimes::now();
    const auto start = std::chrono::steady_clock::now();
    for (int received = 0; received < kObjects;) {
      // Waits up to 0.1 s and may come back empty, which is not counted; the loop ends only once
      // 5000 objects have been decoded.
      auto text = library->receive(0.1);
      if (!text) continue;
      // Keeps the compiler from dropping the decode, whose result is not used.
      benchmark::DoNotOptimize(json::parse(*text));
      ++received;
    }
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    addThreadTimes(threads, onCpu, waiting);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
  reportThreadTimes(state, onCpu, waiting);
}
// Manual time takes the figures given to SetIterationTime, which leaves out play() and the reading
// of the thread statistics.
BENCHMARK(BM_ReceiveAndDecode)->UseManualTime()->Unit(benchmark::kMillisecond);

// The whole road: reader, registrant fan-out and a subscriber on the GUI thread's event loop.
void BM_PipelineToGuiSubscriber(benchmark::State& state) {
  play("");
  const PipelineEnd end;
  TdlibReceiveManager manager(kLibrary);
  QEventLoop loop;
  int received = 0;
  // Quits on exactly the last object of a burst, so `received` must be back at zero before each
  // play().
  auto sub = manager.listen([&](const TdObject&) {
    if (++received == kObjects) loop.quit();
  });
  while (!manager.online()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  std::map<std::string, double> onCpu, waiting;
  for (auto _ : state) {
    received = 0;
    play(script());
    const auto threads = ThreadTimes::now();
    const auto start = std::chrono::steady_clock::now();
    // Objects reach the listener through this thread's event loop, so quit() comes while exec() is
    // running and is not lost.
    loop.exec();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    addThreadTimes(threads, onCpu, waiting);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
  reportThreadTimes(state, onCpu, waiting);
}
BENCHMARK(BM_PipelineToGuiSubscriber)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same road on to an account: its client splits answers from updates, and the account's
// providers and the open message views of a busy session follow every update.
void BM_PipelineToProvidersAndViews(benchmark::State& state) {
  play("");
  const PipelineEnd end;
  TdlibReceiveManager manager(kLibrary);
  while (!manager.online()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  std::unique_ptr<TdlibClient> client;
  QEventLoop starting;
  [](TdlibReceiveManager* manager, std::unique_ptr<TdlibClient>* out,
     QEventLoop* loop) -> QCoro::Task<> {
    *out = co_await TdlibClient::start(manager, kLibrary);
    loop->quit();
  }(&manager, &client, &starting);
  // start() may finish without suspending, and then quit() has already run to no effect; exec()
  // would not return, so it is entered only while there is no client.
  if (!client) starting.exec();
  const TdlibToolbox box(*client);

  // Kept apart from the list because the views below call filter() on it. It counts as one of the
  // twenty, which is why the list is filled to 19: the 18 pushed below and one more ChatsProvider.
  auto messages = std::make_unique<MessagesProvider>();
  std::vector<std::unique_ptr<TdlibDataProvider>> providers;
  providers.push_back(std::make_unique<ConnectionStateProvider>());
  providers.push_back(std::make_unique<ProxyProvider>());
  providers.push_back(std::make_unique<OptionsProvider>());
  providers.push_back(std::make_unique<ChatListsProvider>());
  lumra::platform::MultimediaVideoThumbnails thumbnails;
  providers.push_back(std::make_unique<FilesProvider>(thumbnails, sharedHttpClient()));
  providers.push_back(std::make_unique<ChatsProvider>());
  providers.push_back(std::make_unique<ScheduledMessagesProvider>());
  providers.push_back(std::make_unique<UsersProvider>());
  providers.push_back(std::make_unique<BasicGroupsProvider>());
  providers.push_back(std::make_unique<SupergroupsProvider>());
  providers.push_back(std::make_unique<SecretChatsProvider>());
  providers.push_back(std::make_unique<UsersFullInfoProvider>());
  providers.push_back(std::make_unique<SupergroupsFullInfoProvider>());
  providers.push_back(std::make_unique<BasicGroupsFullInfoProvider>());
  providers.push_back(std::make_unique<StickersProvider>());
  providers.push_back(std::make_unique<ScopeNotificationSettingsProvider>());
  providers.push_back(std::make_unique<StoriesProvider>());
  providers.push_back(std::make_unique<StorageProvider>());
  // A stand-in for the authorisation state provider, so the account has its twenty.
  while (int(providers.size()) < kProviders - 1)
    providers.push_back(std::make_unique<ChatsProvider>());
  // Attaching completes at once; nothing is awaited.
  for (auto& provider : providers) (void)provider->attach(box);
  (void)messages->attach(box);

  QEventLoop loop;
  int updates = 0, newMessages = 0, matched = 0;
  const int expectedNewMessages = kObjects / 4;
  // Checked from both listeners, as either can be the last to get its share: the loop quits when
  // all 5000 updates and the 1250 new messages are in.
  auto done = [&] {
    if (updates == kObjects && newMessages == expectedNewMessages) loop.quit();
  };
  auto all = client->updates().listen([&](const TdObject&) {
    ++updates;
    done();
  });
  // One view follows every chat's new messages; the others each follow one chat's message.
  std::vector<lumra::core::Subscription> views;
  views.push_back(messages->filter({"updateNewMessage"}, [&](const MessageUpdate&) {
    ++newMessages;
    done();
  }));
  // Views 1 to 49 each name their own chat and a message id equal to their index. The script's ids
  // are multiples of 1048576, so none of its new messages has such an id; the views add the load
  // of filtering, and `matched` takes no part in ending the run.
  for (int i = 1; i < kViews; ++i) {
    views.push_back(messages->filter(
        {"updateNewMessage", "updateMessageContent", "updateMessageSendSucceeded",
         "updateDeleteMessages"},
        [&](const MessageUpdate&) { ++matched; }, -1000000000000 - std::int64_t(i % kChats),
        std::int64_t(i)));
  }
  // Needs the started client, since each object must carry its id; hence a text of its own and not
  // the shared script().
  const std::string text = updatesScript(client->clientId());
  std::map<std::string, double> onCpu, waiting;
  for (auto _ : state) {
    // done() compares for equality, so both counts must start each burst at zero.
    updates = newMessages = 0;
    play(text);
    const auto threads = ThreadTimes::now();
    const auto start = std::chrono::steady_clock::now();
    loop.exec();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    addThreadTimes(threads, onCpu, waiting);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
  reportThreadTimes(state, onCpu, waiting);
  // The subscriptions end before the providers detach, while the MessagesProvider they came from
  // still exists.
  views.clear();
  for (auto& provider : providers) (void)provider->detach();
  (void)messages->detach();
  // Tells the library to answer a `close` request with the closed state; it has to be in place
  // before close() is called below.
  play(R"({"on": {"@type": "close"}, "emit": [{"@type": "updateAuthorizationState", )"
       R"("authorization_state": {"@type": "authorizationStateClosed"}}]})");
  QEventLoop closing;
  [](TdlibClient* client, QEventLoop* loop) -> QCoro::Task<> {
    co_await client->close();
    loop->quit();
  }(client.get(), &closing);
  closing.exec();
}
BENCHMARK(BM_PipelineToProvidersAndViews)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
