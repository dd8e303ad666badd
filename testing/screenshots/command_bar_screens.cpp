// The command palette over a page of chats: opened empty, and in the date step of "Send Later".

#include <QCoroTask>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QSettings>
#include <QVBoxLayout>

#include "core/analytics/analytics_repository.h"
#include "core/db/app_database.h"
#include "core/routing/router.h"
#include "core/ui/theme.h"
#include "features/notes/notes_sqlite_ds.h"
#include "features/reminders/reminders_sqlite_ds.h"
#include "features/split_inboxes/split_inboxes_repository.h"
#include "inbox/command_bar/command_bar_repository.h"
#include "inbox/command_bar/command_bar_view.h"
#include "inbox/command_bar/commands/send_later_commands.h"
#include "platform/url_opener/recording_url_opener.h"
#include "screen_registry.h"
#include "testing/fake_chat_module/fake_chat_module.h"
#include "testing/feature_fakes/feature_fakes.h"
#include "testing/silent_logger/silent_logger.h"

namespace lumra::testing {
namespace {

// The chats behind the palette, as rows of titles.
class ChatsBackdrop final : public QWidget {
 public:
  explicit ChatsBackdrop(QStringList titles, QWidget* parent) : QWidget(parent), _titles(std::move(titles)) {}

 protected:
  // Rows are 56 pixels apart: the first title fills 24 to 64, its divider is at 72, and the next
  // title starts at 80.
  void paintEvent(QPaintEvent*) override {
    const auto& theme = core::ui::appTheme();
    QPainter painter(this);
    painter.fillRect(rect(), theme.colors.background);
    painter.setFont(theme.typography.font(core::ui::TextSize::sm));
    int y = 24;
    for (const auto& title : _titles) {
      painter.setPen(theme.colors.foreground);
      painter.drawText(QRect(32, y, width() - 64, 40), Qt::AlignVCenter, title);
      painter.setPen(theme.colors.border);
      painter.drawLine(32, y + 48, width() - 32, y + 48);
      y += 56;
    }
  }

 private:
  QStringList _titles;
};

// Everything the palette needs, over fake messengers and a scratch app database.
class PaletteScene final : public QWidget {
 public:
  // Builds from the bottom up: modules, aggregator, database, repositories, command registry, and
  // last the palette, which is given the registry. `sendLaterStep` chooses whether the palette
  // opens empty or inside a command.
  PaletteScene(const QString& scratch, bool sendLaterStep) {
    resize(1000, 640);
    std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>> modules;
    auto imessage = std::make_unique<FakeChatModule>(core::MessengerId::imessage);
    auto telegram = std::make_unique<FakeChatModule>(core::MessengerId::telegram);
    alice = imessage->makeDialog("alice", "Alice Moreau");
    // A title wider than the palette: its badge stays within the card.
    trip = imessage->makeDialog(
        "trip",
        "Alice Moreau, Bernard Lefèvre, Camille Dubois, Dominique Laurent, Étienne Marchand "
        "and Françoise Petit: the Lisbon weekend",
        core::DialogType::group);
    // The dialog lists have to be filled here, because the moves below leave `imessage` and
    // `telegram` null and init() runs after them. `alice` and `trip` stay reachable through the
    // members.
    imessage->dialogsOnInit = {
        alice, imessage->makeDialog("family", "Family", core::DialogType::group), trip};
    telegram->dialogsOnInit = {telegram->makeDialog("team", "Design team", core::DialogType::group)};
    modules.push_back(std::move(imessage));
    modules.push_back(std::move(telegram));
    aggregator = std::make_unique<core::ChatModulesAggregator>(std::move(modules));
    aggregator->init();
    // Opening is asynchronous; waitFor runs the event loop until the database is there, since the
    // three SQLite sources below dereference it.
    db = QCoro::waitFor(core::db::openAppDatabase((scratch + "/app.db").toStdString()));
    analytics = std::make_unique<core::AnalyticsRepository>(logger, network, QUrl());
    splitInboxes = std::make_unique<features::SplitInboxesRepository>(
        *analytics, appEvents, std::make_unique<features::SplitInboxSqliteDs>(*db));
    // An INI file in the scratch folder keeps the user's own settings out of the picture.
    preferences = std::make_unique<QSettings>(scratch + "/preferences.ini", QSettings::IniFormat);
    sidebar = std::make_unique<core::SidebarRepository>(*preferences, *analytics);
    notes = std::make_unique<features::NotesRepository>(
        std::make_unique<features::NotesSqliteDs>(*db), *analytics, clock);
    reminders = std::make_unique<features::RemindersRepository>(
        *analytics, std::make_unique<features::RemindersSqliteDs>(*db), clock);
    // The clock format is fixed to 12 hours here and not read from the system, so this part of the
    // picture doesn't depend on the machine.
    registry = std::make_unique<inbox::CommandBarRepository>(inbox::CommandBarServices{
        .appEvents = appEvents,
        .aggregator = *aggregator,
        .is24HourFormat = [] { return false; },
        .notes = *notes,
        .notificationFilter = notificationFilter,
        .participants = participants,
        .reminders = *reminders,
        .router = router,
        .sidebar = *sidebar,
        .splitInboxes = *splitInboxes,
        .urlOpener = urlOpener,
        .supportEmail = "support@lumra.test",
        .clock = clock,
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ChatsBackdrop({"Alice Moreau", "Family", "Design team", "Work"}, this));
    inbox::BarCommand* initial = nullptr;
    if (sendLaterStep) {
      // The chat is put into the registry's initial data before the palette is made with the
      // command that is to start on it.
      registry->initialCommandDataRepository().dialog = trip;
      // Finds the command by its type and borrows a pointer to it. With no match `initial` stays
      // null, the same value that the palette gets without the step.
      for (const auto& command : registry->commands())
        if (dynamic_cast<inbox::SendLaterCommand*>(command.get())) initial = command.get();
    }
    palette = new inbox::CommandBarView(*registry, appEvents, *analytics, [] {}, initial, this);
    // The palette lies over the backdrop and isn't part of the layout, so its geometry is set by
    // hand here and again in resizeEvent().
    palette->setGeometry(rect());
    if (sendLaterStep) palette->input()->setText("930pm");
  }

  ~PaletteScene() override {
    // The palette is a child widget, which QWidget's destructor would delete after this class's
    // members are gone. It was built on the registry and analytics, so it goes first. The registry
    // follows, and then the repositories are disposed while the aggregator and the database still
    // exist.
    delete palette;
    registry.reset();
    reminders->dispose();
    notes->dispose();
    splitInboxes->dispose();
    aggregator->dispose();
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    // `palette` is null until the end of the constructor, so an earlier resize is ignored.
    if (palette) palette->setGeometry(rect());
  }

 private:
  SilentLogger logger;
  QNetworkAccessManager network;
  core::AppEventsRepository appEvents;
  std::shared_ptr<core::UnifiedDialogEntity> alice, trip;
  std::unique_ptr<core::ChatModulesAggregator> aggregator;
  // Members are destroyed in reverse order of declaration, so the repositories that use the
  // database must stay declared below it.
  std::unique_ptr<core::db::Database> db;
  std::unique_ptr<core::AnalyticsRepository> analytics;
  std::unique_ptr<features::SplitInboxesRepository> splitInboxes;
  std::unique_ptr<QSettings> preferences;
  std::unique_ptr<core::SidebarRepository> sidebar;
  core::routing::Router router{[] { return std::vector<core::routing::Route>{}; }};
  std::unique_ptr<features::NotesRepository> notes;
  std::unique_ptr<features::RemindersRepository> reminders;
  FakeNotificationFilter notificationFilter;
  FakeParticipants participants;
  platform::RecordingUrlOpener urlOpener;
  core::SystemClock clock;
  std::unique_ptr<inbox::CommandBarRepository> registry;
  inbox::CommandBarView* palette = nullptr;
};

const ScreenRegistration emptyPalette("command_bar", [](const QString& scratch) {
  return std::make_unique<PaletteScene>(scratch, false);
});

// Same scene with the flag set: the palette starts in the Send Later command for `trip`, with
// "930pm" typed.
const ScreenRegistration sendLaterStep("command_bar_send_later", [](const QString& scratch) {
  return std::make_unique<PaletteScene>(scratch, true);
});

}  // namespace
}  // namespace lumra::testing
