/*
 * Builds the fake page and its stores, hands a WhatsApp module to an aggregator, and returns from
 * the constructor once the merged list has the expected chats and the sync is complete. Chats flow
 * from the page through the module's dialogs repository into the aggregator's list, which the
 * benchmarks read. Progress depends on the Qt event loop, so waiting pumps events on the calling
 * thread instead of sleeping. The stores are lent to the module by reference, so teardown destroys
 * the aggregator before them.
 */
#pragma once

// The WhatsApp module signed in on the fake web client in a real headless Chromium, as the
// WhatsApp benchmarks start it. They run in a network namespace with only loopback.

#include <qcoro/qcorotask.h>
#include <sys/types.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QTemporaryDir>
#include <csignal>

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
#include "tests/whatsapp/chromium_processes.h"
#include "whatsapp/module/whatsapp_chat_module.h"

namespace lumra::bench {

using namespace std::chrono_literals;
using nlohmann::json;

// Goes into the pairing file here and into the benchmarks' accounts as "me", so both name the same
// user.
inline constexpr auto kMe = "4917600000000@c.us";

// Tests the condition before the first round of events, so one that already holds returns at once.
// The deadline is checked only between rounds, so a slow event handler can overrun it; passing it
// throws std::runtime_error.
inline void waitFor(const std::function<bool()>& done, std::chrono::milliseconds deadline = 120s) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > deadline.count()) throw std::runtime_error("waited too long");
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
}

struct SilentLogger final : core::AppLogger {
  void log(core::LogEntry) override {}
};

// The module signed in on the fake page, in an aggregator, over the stores the root scope
// builds it on.
class SignedInModule {
 public:
  // Waits until the `chats` chats of `account` are listed.
  SignedInModule(const json& account, size_t chats)
      : _preferences(_folder.filePath("preferences.ini"), QSettings::IniFormat) {
    QFile pairing(_folder.filePath("pairing"));
    pairing.open(QIODevice::WriteOnly);
    pairing.write(kMe);
    // Closing flushes QFile's buffer, so the id is on disk before the page is given the file's
    // name.
    pairing.close();
    _page = std::make_unique<testing::FakeWhatsappPage>(
        testing::FakeWhatsappPageOptions{.account = account, .pairingFile = pairing.fileName()});
    testing::writeChromiumWrapper(_folder.filePath(QLatin1String(testing::kChromiumExecutable)));

    // Blocks until the database is open, because the stores built below take a reference to it.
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
    // Finished before the module exists, since the dialogs repository is handed this filter.
    QCoro::waitFor(_mute->init());

    // The page's own address serves as both root and home; authority() keeps a port in the domain,
    // which host() would drop.
    const auto page = _page->url();
    const QString cache = _folder.path();
    auto module = std::make_unique<whatsapp::WhatsappChatModule>(
        whatsapp::WhatsappModuleSettings{.appDatabasePath = _folder.filePath("app_local_sqlite.db"),
                                         .cacheFolder = cache,
                                         .web = {.rootUrl = page.toString(),
                                                 .homePageUrl = page.toString(),
                                                 .domain = page.authority()}},
        [](const QString& error, const core::StackTrace&) { qWarning() << "WhatsApp:" << error; },
        _sendLater,
        whatsapp::WhatsappRepositoryFactories{
            .dialogs =
                [this, cache](whatsapp::WhatsappClient& client) {
                  // The factory copies `cache`, a local of this constructor, so it stays usable
                  // whenever the module calls it; the stores are reached through `this`.
                  return std::make_unique<whatsapp::WaDialogsRepository>(
                      _events, *_suggestions,
                      whatsapp::WhatsappDialogServices{.client = client,
                                                       .groups = *_groups,
                                                       .people = _people,
                                                       .network = _network,
                                                       .applicationSupportFolder = cache},
                      *_drafts, cache, *_mute, _preferences);
                },
            .participants =
                [this, cache](whatsapp::WhatsappClient& client) {
                  return std::make_unique<whatsapp::WaParticipantsRepository>(client, cache,
                                                                              _people, _network);
                }},
        std::make_unique<whatsapp::ChromiumUtils>(cache, whatsapp::ChromiumDownloadSettings{},
                                                  _tools, _network),
        _clock);
    // Taken before the unique_ptr is moved away; `this->` is needed because the local variable
    // hides the member.
    this->module = module.get();
    std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>> modules;
    modules.push_back(std::move(module));
    aggregator = std::make_unique<core::ChatModulesAggregator>(std::move(modules));
    aggregator->initMappers();
    aggregator->init();
    try {
      // Both conditions matter: with 3 chats expected, 2 merged at progress 1.0 keeps waiting, and
      // so does 3 merged at 0.9. The count must match exactly, so a wrong `chats` ends in the
      // timeout.
      waitFor([&] { return mergedCount() == chats && progress() == 1.0; });
    } catch (...) {
      // A constructor that throws gets no destructor call, so the shutdown has to run here before
      // the error goes on.
      close();
      throw;
    }
  }
  // Runs before the members are destroyed, so the module still has its stores while it shuts down.
  ~SignedInModule() { close(); }

  // Needs the dialogs repository to exist, which progress() checks before calling this.
  whatsapp::WaDialogsRepository& dialogs() { return *module->dialogsRepository(); }
  features::DraftsRepository& drafts() { return *_drafts; }
  testing::FakeParticipants& people() { return _people; }
  features::GroupsRepository& groups() { return *_groups; }
  core::db::Database& database() { return *_database; }
  core::AnalyticsRepository& analytics() { return _analytics; }
  QString folder() const { return _folder.path(); }
  // Reports 0 while the module has no dialogs repository yet, so a wait can poll it from the
  // start.
  double progress() {
    return module->dialogsRepository() ? dialogs().syncChatsProgress().value() : 0;
  }
  size_t mergedCount() { return aggregator->dialogs().value()->size(); }

  // Not owned: the aggregator holds the module, and this pointer dangles once close() has reset
  // it.
  whatsapp::WhatsappChatModule* module = nullptr;
  std::unique_ptr<core::ChatModulesAggregator> aggregator;

 private:
  // As the app quits; then a bench, like a test, ends whatever browser of its profile is left,
  // also after a failed case, and says so.
  void close() {
    QCoro::waitFor(module->onAppWillClose());
    aggregator->dispose();
    // Comes after the module's own close has completed and while the stores it refers to are still
    // alive.
    aggregator.reset();
    _mute->dispose();
    // The temporary folder's path is unique to this instance, so it picks out this module's
    // browser and not another's.
    const auto groups = testing::browserGroups(_folder.path());
    if (groups.isEmpty()) return;
    qWarning() << "a browser outlived the module's close; ending its groups" << groups.values();
    // A negative pid signals a whole process group: group 1234 becomes kill(-1234), which reaches
    // the browser's child processes in it too.
    for (const auto& group : groups) ::kill(-group.toInt(), SIGKILL);
  }

  // Declared first, so its path is ready for the preferences file in the initializer list and the
  // directory is removed after the other members are gone.
  QTemporaryDir _folder;
  std::unique_ptr<testing::FakeWhatsappPage> _page;
  QSettings _preferences;
  core::AppEventsRepository _events;
  QNetworkAccessManager _network;
  SilentLogger _logger;
  // Must stay below the logger and network manager it is built from, as members are initialized in
  // declaration order.
  core::AnalyticsRepository _analytics{_logger, _network, QUrl()};
  // Stands above the repositories whose stores refer to it, so it is destroyed after them.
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

}  // namespace lumra::bench
