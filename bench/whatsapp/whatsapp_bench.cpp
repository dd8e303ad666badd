// The WhatsApp module's first load at account scale: 5,000 chats on the fake page, from the
// page's ready report to the sync's end with every chat in the aggregator's merged list, set
// against a bare evaluation of the page's chat-list script in the same browser.
// Run it in a network namespace with only loopback: it starts Chromium.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/analytics/analytics_repository.h"
#include "core/backend/backend_client.h"
#include "core/clock.h"
#include "core/db/app_database.h"
#include "core/events/app_events_repository.h"
#include "features/chat_suggestions/chat_suggestions_repository.h"
#include "features/drafts/drafts_repository.h"
#include "features/drafts/drafts_sqlite_ds.h"
#include "features/groups/groups_repository.h"
#include "features/groups/groups_sqlite_ds.h"
#include "features/notifications/notification_filter_repository.h"
#include "platform/process/disk_image_tool_stand_in.h"
#include "platform/process/system_process_runner.h"
#include "testing/browser_image/browser_image.h"
#include "testing/fake_chat_module/fake_repositories.h"
#include "testing/fake_whatsapp_page/fake_whatsapp_page.h"
#include "testing/feature_fakes/feature_fakes.h"
#include "whatsapp/module/whatsapp_chat_module.h"

namespace {

using namespace lumra;
using namespace std::chrono_literals;
using nlohmann::json;

constexpr int kChats = 5000;
constexpr auto kMe = "4917600000000@c.us";

void waitFor(const std::function<bool()>& done, std::chrono::milliseconds deadline = 120s) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > deadline.count()) throw std::runtime_error("waited too long");
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
}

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
  return {{"me", kMe}, {"chats", chats}};
}

struct SilentLogger final : core::AppLogger {
  void log(core::LogEntry) override {}
};

// The module signed in on the fake page, in an aggregator, over the stores the root scope
// builds it on.
class SignedInModule {
 public:
  SignedInModule() : _preferences(_folder.filePath("preferences.ini"), QSettings::IniFormat) {
    QFile pairing(_folder.filePath("pairing"));
    pairing.open(QIODevice::WriteOnly);
    pairing.write(kMe);
    pairing.close();
    _page = std::make_unique<testing::FakeWhatsappPage>(testing::FakeWhatsappPageOptions{
        .account = account(), .pairingFile = pairing.fileName()});
    testing::writeChromiumWrapper(_folder.filePath(QLatin1String(testing::kChromiumExecutable)));

    _database = QCoro::waitFor(core::db::openAppDatabase(_folder.filePath("app.db").toStdString()));
    _backend = std::make_unique<core::BackendClient>(core::BackendClientOptions{QUrl()});
    _suggestions = std::make_unique<features::ChatSuggestionsRepository>(
        std::make_unique<features::ChatSuggestionsRDs>(*_backend),
        std::make_unique<features::ChatSuggestionsLdsSqlite>(*_database));
    _groups = std::make_unique<features::GroupsRepository>(
        std::make_unique<features::GroupsSqliteDs>(*_database));
    _drafts = std::make_unique<features::DraftsRepository>(
        _events, std::make_unique<features::DraftsSqliteDs>(*_database));
    _mute = std::make_unique<features::NotificationFilterRepository>(
        _analytics, std::make_unique<testing::MemoryNotificationFilterDs>(), [] { return false; });
    QCoro::waitFor(_mute->init());

    const auto page = _page->url();
    const QString cache = _folder.path();
    auto module = std::make_unique<whatsapp::WhatsappChatModule>(
        whatsapp::WhatsappModuleSettings{.appDatabasePath = _folder.filePath("app_local_sqlite.db"),
                                         .cacheFolder = cache,
                                         .web = {.rootUrl = page.toString(),
                                                 .homePageUrl = page.toString(),
                                                 .domain = page.authority()}},
        [](const QString& error) { qWarning() << "WhatsApp:" << error; }, _sendLater,
        whatsapp::WhatsappRepositoryFactories{
            .dialogs = [this, cache](whatsapp::WhatsappClient& client) {
              return std::make_unique<whatsapp::WaDialogsRepository>(
                  _events, *_suggestions,
                  whatsapp::WhatsappDialogServices{.client = client,
                                                   .groups = *_groups,
                                                   .people = _people,
                                                   .network = _network,
                                                   .applicationSupportFolder = cache},
                  *_drafts, cache, *_mute, _preferences);
            },
            .participants = [this, cache](whatsapp::WhatsappClient& client) {
              return std::make_unique<whatsapp::WaParticipantsRepository>(client, cache, _people,
                                                                          _network);
            }},
        std::make_unique<whatsapp::ChromiumUtils>(cache, whatsapp::ChromiumDownloadSettings{},
                                                  _tools, _network),
        _clock);
    this->module = module.get();
    std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>> modules;
    modules.push_back(std::move(module));
    aggregator = std::make_unique<core::ChatModulesAggregator>(std::move(modules));
    aggregator->initMappers();
    aggregator->init();
    waitFor([&] { return mergedCount() == kChats && progress() == 1.0; });
  }
  ~SignedInModule() {
    QCoro::waitFor(module->onAppWillClose());
    aggregator->dispose();
    aggregator.reset();
    _mute->dispose();
  }

  whatsapp::WaDialogsRepository& dialogs() { return *module->dialogsRepository(); }
  double progress() { return module->dialogsRepository() ? dialogs().syncChatsProgress().value() : 0; }
  size_t mergedCount() { return aggregator->dialogs().value()->size(); }

  whatsapp::WhatsappChatModule* module = nullptr;
  std::unique_ptr<core::ChatModulesAggregator> aggregator;

 private:
  QTemporaryDir _folder;
  std::unique_ptr<testing::FakeWhatsappPage> _page;
  QSettings _preferences;
  core::AppEventsRepository _events;
  QNetworkAccessManager _network;
  SilentLogger _logger;
  core::AnalyticsRepository _analytics{_logger, _network, QUrl()};
  std::unique_ptr<core::db::Database> _database;
  std::unique_ptr<core::BackendClient> _backend;
  std::unique_ptr<features::ChatSuggestionsRepository> _suggestions;
  std::unique_ptr<features::GroupsRepository> _groups;
  std::unique_ptr<features::DraftsRepository> _drafts;
  std::unique_ptr<features::NotificationFilterRepository> _mute;
  testing::FakeParticipants _people;
  testing::FakeSendLaterRepository _sendLater;
  core::SystemClock _clock;
  platform::SystemProcessRunner _system;
  platform::DiskImageToolStandIn _tools{_system};
};

void BM_ChatListScript(benchmark::State& state) {
  SignedInModule module;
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
  SignedInModule module;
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
