/*
 * Assembles the chats page outside the app. The constructor opens one database in the scratch
 * folder, builds the repositories on it in order of dependency, and gathers them into service
 * bundles from which the view and its panes are made. The people directory is loaded before the
 * modules are started, and the view comes last. The destructor takes the same structure down from
 * the view inwards.
 */
#include "testing/chats_page_scene/chats_page_scene.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QVBoxLayout>
#include <algorithm>

#include "conversation/chat/chat_view.h"
#include "conversation/compose_new_chat/compose_new_chat_view.h"
#include "core/db/app_database.h"
#include "features/compose/compose_sqlite_ds.h"
#include "features/groups/groups_sqlite_ds.h"
#include "features/notes/notes_sqlite_ds.h"
#include "features/participants/contacts_sqlite_ds.h"
#include "features/participants/participants_sqlite_ds.h"
#include "features/reminders/reminders_sqlite_ds.h"
#include "core/ui/theme.h"

namespace lumra::testing {

namespace {

// The right pane while no chat page exists: the start panel's card.
class EmptyPane final : public QWidget {
 public:
  // A plain QWidget paints its palette's Window colour only with auto-fill on, so both settings
  // are needed for the card colour to show.
  explicit EmptyPane(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, core::ui::appTheme().colors.card);
    setPalette(palette);
  }
};

}  // namespace

ChatsPageScene::ChatsPageScene(const QString& scratch, const std::vector<SeedDialog>& seed,
                               bool chatPage)
    : _pasteboard(*QGuiApplication::clipboard()) {
  resize(1200, 800);
  // Blocks until the database is open, because the data sources below are built on `*_db` straight
  // away.
  _db = QCoro::waitFor(core::db::openAppDatabase((scratch + "/app.db").toStdString()));
  _groups = std::make_unique<features::GroupsRepository>(
      std::make_unique<features::GroupsSqliteDs>(*_db));
  _addressBook = platform::AddressBook::create(scratch);
  _contacts = std::make_unique<features::DeviceContactsRepository>(
      scratch, std::make_unique<features::ContactsSqliteDs>(*_db), _logger, *_addressBook,
      _urlOpener);
  _people = std::make_unique<features::ParticipantsRepositoryImpl>(
      *_contacts, _logger, std::make_unique<features::ParticipantsSqliteDs>(*_db));
  // The seeded modules are given the groups and the people, so both repositories have to exist by
  // now.
  _aggregator = std::make_unique<core::ChatModulesAggregator>(
      seededModules(seed, {.groups = *_groups, .people = _people.get()}));
  _aggregator->initMappers();
  _records = std::make_unique<app::AppDialogRecords>(*_groups, *_people, *_aggregator);
  _preferences = std::make_unique<QSettings>(scratch + "/preferences.ini", QSettings::IniFormat);
  _analytics = std::make_unique<core::AnalyticsRepository>(_logger, _network, QUrl());
  _splitInboxes = std::make_unique<features::SplitInboxesRepository>(
      *_analytics, _appEvents, std::make_unique<features::SplitInboxSqliteDs>(*_db));
  _important = std::make_unique<features::ImportantSplitInboxRepository>(
      *_aggregator, std::make_unique<features::ImportantSplitInboxSqliteDs>(*_db, *_preferences));
  _onboarding = std::make_unique<core::OnboardingRepository>(*_preferences);
  _lastSearchedChats = std::make_unique<features::LastSearchedChatsRepository>(
      std::make_unique<features::LastSearchedChatsSqliteDs>(*_db));
  _sidebar = std::make_unique<core::SidebarRepository>(*_preferences, *_analytics);
  _appSettings = std::make_unique<core::AppSettingsRepository>(*_preferences, *_analytics);
  _clipboard = std::make_unique<core::ClipboardRepository>(_pasteboard);
  _notes = std::make_unique<features::NotesRepository>(
      std::make_unique<features::NotesSqliteDs>(*_db), *_analytics, _clock);
  _reminders = std::make_unique<features::RemindersRepository>(
      *_analytics, std::make_unique<features::RemindersSqliteDs>(*_db), _clock);
  // The user as the signed-in app knows them, without a photo.
  _user.setData(core::UserEntity{.id = "me", .displayName = "Alex Morgan"});
  _images = std::make_unique<core::ui::NetworkImageCache>(scratch + "/images");
  // The bundle is wired to objects this scene owns. Members are destroyed in reverse order of
  // declaration, so the bundle, declared after them, goes first; keep that order when adding a
  // service.
  _messageRows = std::make_unique<conversation::MessageRowServices>(conversation::MessageRowServices{
      .appEvents = _appEvents,
      .aggregator = *_aggregator,
      .participants = *_people,
      .user = _user,
      .images = *_images,
      .urlOpener = _urlOpener,
      .timePattern = "h:mm AP",
      .dialogRecords = _records.get(),
  });
  _conversation = std::make_unique<conversation::ConversationServices>(conversation::ConversationServices{
      .aggregator = *_aggregator,
      .appEvents = _appEvents,
      .analytics = *_analytics,
      .clipboard = *_clipboard,
      .sidebar = *_sidebar,
      .participants = *_people,
      .groups = *_groups,
      .notes = *_notes,
      .reminders = *_reminders,
      .initialCommandData = _initialCommandData,
      .chatPages = _chatPages,
      .appSettings = *_appSettings,
      .spellCheck = _spellCheck,
      .messageRows = *_messageRows,
      // The scene has no palette: it closes as soon as it opens.
      .openCommandBar = [](inbox::BarCommand&) -> QCoro::Task<> { co_return; },
      .is24HourFormat = [] { return false; },
      .clock = _clock,
      .datePatterns = core::DatePatterns::fromLocale(QLocale::c()),
      .applicationSupportDirectory = scratch,
      // The scene has no file dialog: nothing is ever chosen.
      .pickImage = [](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
  });
  _compose = std::make_unique<features::ComposeRepository>(
      std::make_unique<features::ComposeSqliteDs>(*_db));
  _composeChats = std::make_unique<inbox::StoredComposeChats>(*_compose, *_people);
  // The seeded modules name their people through the directory, which answers once loaded.
  QCoro::waitFor(_people->init());
  // Nothing here checks that the modules have finished starting; a caller that needs their chats
  // asks modulesStarted().
  _aggregator->init();
  _services = std::make_unique<inbox::ChatsPageServices>(inbox::ChatsPageServices{
      .aggregator = *_aggregator,
      .appEvents = _appEvents,
      .analytics = *_analytics,
      .splitInboxes = *_splitInboxes,
      .importantSplitInbox = *_important,
      .onboarding = *_onboarding,
      .lastSearchedChats = *_lastSearchedChats,
      .windowChrome = _chrome,
      .datePatterns = {"MMM d", "h:mm a"},
      .compose = _composeChats.get(),
      .dialogRecords = _records.get(),
      .startView = [](QWidget* parent) { return new EmptyPane(parent); },
      .composeView =
          [this](QWidget* parent, qint64 composeChatId) {
            // Runs when the page asks for an editor, not now, and reads the scene's members at
            // that time. The view is given `parent`, which owns it as its Qt parent.
            return new conversation::ComposeNewChatView({*_conversation, *_compose, _logger},
                                                        composeChatId, parent);
          },
  });
  // Writes into `_services`, so it must follow the creation of that bundle; it precedes the view
  // so that the page starts with the chosen setting.
  setChatPageEnabled(chatPage);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _view = new inbox::ChatsView(*_services, this);
  layout->addWidget(_view);
}

// Switches by replacing the factory in the shared services: an empty one means there is no chat
// page to build. It closes no page that is already open.
void ChatsPageScene::setChatPageEnabled(bool enabled) {
  if (!enabled) {
    _services->chatView = nullptr;
    return;
  }
  // Captures the bundle's address rather than the scene. The pointer stays good because
  // `_conversation` is set once, in the constructor, and lives as long as the scene's other
  // members.
  _services->chatView = [services = _conversation.get()](QWidget* pane, auto dialog,
                                                         bool focusMode) {
    return new conversation::ChatView(*services, std::move(dialog), focusMode, pane);
  };
}

// Asks each active module for its current status without waiting, so a caller has to ask again
// while the event loop runs. A status other than `none` and `initing` counts as started, and with
// no active modules the answer is true.
bool ChatsPageScene::modulesStarted() const {
  const auto messengers = _aggregator->getMessengerIdsFromActiveModules();
  return std::all_of(messengers.begin(), messengers.end(), [this](core::MessengerId messenger) {
    const auto status = _aggregator->getModuleByMessengerId(messenger)->status().value();
    return status != core::ChatModuleStatus::none && status != core::ChatModuleStatus::initing;
  });
}

ChatsPageScene::~ChatsPageScene() {
  // The view is a child widget, which ~QWidget would delete only after the scene's members are
  // gone. Deleting it here lets it go while the services it uses still exist.
  delete _view;
  // Built over the aggregator, so it is destroyed before the aggregator is disposed of below; left
  // to the member order, it would go only afterwards.
  _important.reset();
  _splitInboxes->dispose();
  // Comes last, while the groups and people handed to the modules are still alive: members are
  // destroyed after this body.
  _aggregator->dispose();
}

}  // namespace lumra::testing
