// The chats page over the seeded chats of the local run: as it opens, and in focus mode.

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QVBoxLayout>

#include "core/analytics/analytics_repository.h"
#include "core/db/app_database.h"
#include "core/fire_and_forget.h"
#include "core/ui/theme.h"
#include "features/split_inboxes/important_split_inbox_repository.h"
#include "inbox/chats/chats_view.h"
#include "screen_registry.h"
#include "testing/seeded_modules/seeded_modules.h"

namespace lumra::testing {
namespace {

class SilentLogger final : public core::AppLogger {
 public:
  void log(core::LogEntry) override {}
};

// The right pane while no chat is open, as the start panel's card.
class EmptyPane final : public QWidget {
 public:
  explicit EmptyPane(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, core::ui::appTheme().colors.card);
    setPalette(palette);
  }
};

class ChatsPageScene final : public QWidget {
 public:
  ChatsPageScene(const QString& scratch, bool focusMode) {
    resize(1200, 800);
    aggregator = std::make_unique<core::ChatModulesAggregator>(seededModules(loadSeed(defaultSeedPath())));
    aggregator->initMappers();
    db = QCoro::waitFor(core::db::openAppDatabase((scratch + "/app.db").toStdString()));
    preferences = std::make_unique<QSettings>(scratch + "/preferences.ini", QSettings::IniFormat);
    analytics = std::make_unique<core::AnalyticsRepository>(logger, network, QUrl());
    splitInboxes = std::make_unique<features::SplitInboxesRepository>(
        *analytics, appEvents, std::make_unique<features::SplitInboxSqliteDs>(*db));
    important = std::make_unique<features::ImportantSplitInboxRepository>(
        *aggregator,
        std::make_unique<features::ImportantSplitInboxSqliteDs>(*db, *preferences));
    onboarding = std::make_unique<core::OnboardingRepository>(*preferences);
    aggregator->init();
    services = std::make_unique<inbox::ChatsPageServices>(inbox::ChatsPageServices{
        .aggregator = *aggregator,
        .appEvents = appEvents,
        .analytics = *analytics,
        .splitInboxes = *splitInboxes,
        .importantSplitInbox = *important,
        .onboarding = *onboarding,
        .windowChrome = chrome,
        .datePatterns = {"MMM d", "h:mm a"},
        .startView = [](QWidget* parent) { return new EmptyPane(parent); },
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view = new inbox::ChatsView(*services, this);
    layout->addWidget(view);
    // The page opens on Important, empty on a first run: show everyone, one chat open.
    QTimer::singleShot(50, view, [this, focusMode] {
      core::fireAndForget(view->state().splitInboxes().selectFilterTab(inbox::ChatsTabFilterPersonal{}),
                          "screenshot");
      QTimer::singleShot(100, view, [this, focusMode] {
        view->state().focusing().focusIndex(1);
        if (focusMode) view->state().focusMode().toggleFocusMode();
      });
    });
  }

  ~ChatsPageScene() override {
    delete view;
    important.reset();
    splitInboxes->dispose();
    aggregator->dispose();
  }

 private:
  SilentLogger logger;
  QNetworkAccessManager network;
  core::AppEventsRepository appEvents;
  platform::RecordedWindowChrome chrome;
  std::unique_ptr<core::ChatModulesAggregator> aggregator;
  std::unique_ptr<core::db::Database> db;
  std::unique_ptr<QSettings> preferences;
  std::unique_ptr<core::AnalyticsRepository> analytics;
  std::unique_ptr<features::SplitInboxesRepository> splitInboxes;
  std::unique_ptr<features::ImportantSplitInboxRepository> important;
  std::unique_ptr<core::OnboardingRepository> onboarding;
  std::unique_ptr<inbox::ChatsPageServices> services;
  inbox::ChatsView* view = nullptr;
};

const ScreenRegistration chatsPage("chats_page", [](const QString& scratch) {
  return std::make_unique<ChatsPageScene>(scratch, false);
});
const ScreenRegistration chatsPageFocusMode("chats_page_focus_mode", [](const QString& scratch) {
  return std::make_unique<ChatsPageScene>(scratch, true);
});

}  // namespace
}  // namespace lumra::testing
