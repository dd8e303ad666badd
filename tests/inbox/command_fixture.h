/*
 * Sets up what the command tests run on: real repositories, router and event bus over fake
 * messengers, in-memory stores and a loopback analytics server. The constructor wires the parts in
 * the order they need each other, and the destructor closes the palette and drops the registry
 * before the repositories it was given. Events from the bus pile up in `events` and are read back
 * with received(), while analytics are read from the requests that reached the server. The command
 * registry is made on the first call of registry(), which the palette route makes too.
 */
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QVBoxLayout>

#include "core/analytics/analytics_repository.h"
#include "core/db/app_database.h"
#include "core/events/app_events_repository.h"
#include "core/routing/app_routes.h"
#include "core/routing/router.h"
#include "core/routing/router_outlet.h"
#include "core/settings/sidebar_repository.h"
#include "features/split_inboxes/split_inboxes_repository.h"
#include "inbox/command_bar/command_bar_repository.h"
#include "inbox/command_bar/command_bar_route.h"
#include "inbox/fake_modules.h"
#include "platform/url_opener/recording_url_opener.h"
#include "support/test_support.h"
#include "testing/fake_chat_module/fake_chat_module.h"
#include "testing/feature_fakes/feature_fakes.h"
#include "testing/loopback_server/loopback_server.h"
#include "testing/manual_clock/manual_clock.h"
#include "testing/silent_logger/silent_logger.h"

namespace lumra::inbox::test {

using namespace std::chrono_literals;
using lumra::testing::await;
using lumra::testing::pumpEvents;
using lumra::testing::waitUntil;

using lumra::testing::FakeNotesDs;
using lumra::testing::FakeNotificationFilter;
using lumra::testing::FakeParticipants;
using lumra::testing::FakeRemindersDs;

// A root page with an outlet over the chats page, and the settings as a dialog over it.
inline std::vector<core::routing::Route> testRoutes() {
  using core::routing::Route;
  namespace routes = core::routing;
  Route root{.name = routes::kRootRoute, .page = [](QWidget* parent, const std::any&) {
               auto* page = new QWidget(parent);
               auto* layout = new QVBoxLayout(page);
               // The children appear in this outlet, and tests find it with findChild on the
               // router's current widget.
               layout->addWidget(new core::routing::RouterOutlet(page));
               return page;
             }};
  root.children = {
      Route{.name = routes::kChatsRoute,
            .page = [](QWidget* parent, const std::any&) { return new QLabel("chats", parent); }},
      Route{.name = routes::kSettingsRoute,
            .page = [](QWidget* parent, const std::any&) { return new QLabel("settings", parent); },
            .fullscreenDialog = true},
  };
  // The root is the only top-level route, so tree[0] in the fixture is the place to append more
  // children.
  return {root};
}

// The registry over real event bus, aggregator (two fake modules), split inboxes (a fresh app
// database), sidebar and router, notes and reminders over in-memory stores, and fakes for mute
// settings and people.
class CommandFixture : public ::testing::Test {
 protected:
  // One fake module per messenger, in this order; iMessage and Telegram unless told.
  explicit CommandFixture(std::initializer_list<core::MessengerId> messengers = {
                              core::MessengerId::imessage, core::MessengerId::telegram}) {
    // This fills `fakes`, so the lookups below must follow it. For a messenger that was not asked
    // for, operator[] inserts a null, as for whatsapp by default.
    aggregator = aggregatorOverFakes(messengers, fakes);
    imessage = fakes[core::MessengerId::imessage];
    whatsapp = fakes[core::MessengerId::whatsapp];
    telegram = fakes[core::MessengerId::telegram];
    db = await(core::db::openAppDatabase(dir.file("app.db").toStdString()));
    // The answer is registered before the server starts, so the first batch already finds it.
    analyticsServer.routes().Post("/batch/", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(R"({"status":1})", "application/json");
    });
    analyticsServer.start();
    analytics = std::make_unique<core::AnalyticsRepository>(
        logger, network, analyticsServer.url(), core::PostHogClient::Batching{1, std::chrono::hours(1)});
    // The lookup gives the same text whatever name is asked for.
    analytics->init([](const QString&) -> std::optional<QString> { return "phc_test"; });
    splitInboxes = std::make_unique<features::SplitInboxesRepository>(
        *analytics, appEvents, std::make_unique<features::SplitInboxSqliteDs>(*db));
    sidebar = std::make_unique<core::SidebarRepository>(preferences, *analytics);
    auto notesStore = std::make_unique<FakeNotesDs>();
    // The raw pointer is taken before the move, as the unique_ptr is null afterwards. The
    // repository then owns the store, so the pointer is good only while `notes` lives.
    notesDs = notesStore.get();
    notes = std::make_unique<features::NotesRepository>(std::move(notesStore), *analytics, clock);
    auto remindersStore = std::make_unique<FakeRemindersDs>();
    remindersDs = remindersStore.get();
    reminders =
        std::make_unique<features::RemindersRepository>(*analytics, std::move(remindersStore), clock);
    router.start();
    _events = appEvents.eventsStream().listen([this](const core::AppEventPtr& e) { events.push_back(e); });
  }
  ~CommandFixture() override {
    // A palette left open holds the registry's commands.
    router.navigate(core::routing::kChatsRoute);
    // A widget released with deleteLater goes only when this event is delivered. Sending it here
    // destroys the palette page while the registry is still alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _registry.reset();
    reminders->dispose();
    notes->dispose();
    splitInboxes->dispose();
    aggregator->dispose();
  }

  // Every call returns the same object, so command addresses and the prefill context stay valid
  // through the test.
  CommandBarRepository& registry() {
    if (!_registry) {
      _registry = std::make_unique<CommandBarRepository>(CommandBarServices{
          .appEvents = appEvents,
          .aggregator = *aggregator,
          .is24HourFormat = [this] { return is24HourFormat; },
          .notes = *notes,
          .notificationFilter = notificationFilter,
          .participants = participants,
          .reminders = *reminders,
          .router = router,
          .sidebar = *sidebar,
          .splitInboxes = *splitInboxes,
          .urlOpener = urlOpener,
          .supportEmail = QStringLiteral("help@lumra.test"),
          .clock = clock,
      });
    }
    return *_registry;
  }

  // The registry's command of that class.
  template <typename C>
  C& command() {
    // The cast also accepts a subclass of C, so the first fit in registry order wins. A reference
    // cannot be null, so a missing command throws instead.
    for (const auto& command : registry().commands())
      if (auto* typed = dynamic_cast<C*>(command.get())) return *typed;
    throw core::NotFoundError("no such command");
  }

  // Returns once each fake has a dialogs value, so a test can then change its chats and initialise
  // it again. Null entries count as ready, as there is nothing to wait for.
  void startModules() {
    aggregator->init();
    waitUntil([&] {
      return std::all_of(fakes.begin(), fakes.end(),
                         [](const auto& fake) { return !fake.second || fake.second->dialogs(); });
    });
  }

  // The analytics events posted so far, by name, with their "command_name" when they have one.
  std::vector<std::pair<std::string, std::string>> analyticsEvents() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& request : analyticsServer.requests()) {
      if (request.path != "/batch/") continue;
      const auto batch = nlohmann::json::parse(request.body);
      for (const auto& event : batch["batch"]) {
        const std::string name = event["event"];
        // Left out so that the counts in the tests cover only what the palette and its commands
        // record.
        if (name == core::PostHogClient::kApplicationOpened) continue;
        // An event without a command gives a pair with an empty second part, as when the palette
        // opens.
        out.emplace_back(name, event["properties"].value("command_name", ""));
      }
    }
    return out;
  }

  // The events of class E received so far, in order.
  template <typename E>
  std::vector<const E*> received() const {
    std::vector<const E*> out;
    for (const auto& event : events)
      if (const auto* typed = event->as<E>()) out.push_back(typed);
    // The pointers refer to events held by `events`, which nothing here shortens, so they stay
    // good while the fixture lives.
    return out;
  }

  // Declared first and so destroyed last, after the database and the preferences whose files lie
  // in it.
  lumra::testing::TempDir dir;
  lumra::testing::SilentLogger logger;
  lumra::testing::LoopbackServer analyticsServer;
  QNetworkAccessManager network;
  QSettings preferences{dir.file("preferences.ini"), QSettings::IniFormat};
  core::AppEventsRepository appEvents;
  std::map<core::MessengerId, lumra::testing::FakeChatModule*> fakes;
  lumra::testing::FakeChatModule* imessage = nullptr;
  lumra::testing::FakeChatModule* whatsapp = nullptr;
  lumra::testing::FakeChatModule* telegram = nullptr;
  std::unique_ptr<core::ChatModulesAggregator> aggregator;
  std::unique_ptr<core::db::Database> db;
  std::unique_ptr<core::AnalyticsRepository> analytics;
  std::unique_ptr<features::SplitInboxesRepository> splitInboxes;
  std::unique_ptr<core::SidebarRepository> sidebar;
  // The test routes with the palette over the chats, as the app has it.
  core::routing::Router router{[this] {
    // This runs while the members are being built, when `analytics` is still null. The page
    // function only reaches it later, when the palette is shown and the constructor has finished.
    auto tree = testRoutes();
    tree[0].children.push_back(core::routing::Route{
        .name = core::routing::kCommandBarRoute,
        .page = [this](QWidget* parent, const std::any& args) {
          return buildCommandBarPage(parent, args, registry(), appEvents, *analytics, router);
        },
        .fullscreenDialog = true});
    return tree;
  }};
  FakeNotesDs* notesDs = nullptr;
  std::unique_ptr<features::NotesRepository> notes;
  FakeRemindersDs* remindersDs = nullptr;
  std::unique_ptr<features::RemindersRepository> reminders;
  FakeNotificationFilter notificationFilter;
  FakeParticipants participants;
  platform::RecordingUrlOpener urlOpener;
  // Monday 2026-12-14 10:00 local time.
  lumra::testing::ManualClock clock{std::chrono::system_clock::time_point(std::chrono::milliseconds(
      QDateTime(QDate(2026, 12, 14), QTime(10, 0)).toMSecsSinceEpoch()))};
  // The registry reads this through a callback, so a test may change it after the registry exists.
  bool is24HourFormat = false;
  std::vector<core::AppEventPtr> events;

 private:
  // Declared after `events`, so it is destroyed before the vector its listener appends to.
  core::Subscription _events;
  std::unique_ptr<CommandBarRepository> _registry;
};

}  // namespace lumra::inbox::test
