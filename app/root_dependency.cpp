/*
 * Builds the signed-in scope in init and takes it down in dispose. init finds the base and global
 * scopes above its widget, makes the stores in the order they need each other, builds the chat
 * modules over them, and then starts the loading without waiting for it. Along the way it adds
 * undo steps to _teardown, after the objects they act on exist, so dispose after a failed init
 * runs only the steps reached. closeModules is separate from dispose and lets several callers
 * share one close.
 */
#include "app/root_dependency.h"

#include <QLocale>
#include <QPointer>

#include "app/app_dialog_records.h"
#include "app/feature_store_wiring.h"
#include "core/complete_when_ended.h"
#include "core/fire_and_forget.h"
#include "core/ids/temporary_object_id.h"
#include "core/ids/unified_object_id_mapper.h"
#include "core/routing/router.h"
#include "core/scope/base_dependency.h"
#include "core/scope/dependency_widget.h"
#include "core/scope/global_dependency.h"
#include "features/compose/compose_object_id.h"
#include "features/compose/compose_sqlite_ds.h"
#include "features/drafts/drafts_sqlite_ds.h"
#include "features/groups/groups_sqlite_ds.h"
#include "features/notes/notes_sqlite_ds.h"
#include "features/notifications/notification_filter_sqlite_ds.h"
#include "features/participants/contacts_sqlite_ds.h"
#include "features/participants/participants_sqlite_ds.h"
#include "features/reminders/reminders_sqlite_ds.h"
#include "inbox/settings/address_book_contacts_access.h"

namespace lumra::app {

RootDependency::RootDependency(ModulesFactory modules, platform::WindowFocus& windowFocus)
    : _modules(std::move(modules)), _windowFocus(windowFocus) {}
// Defaulted here and not in the header, where FeatureStoreWiring is only declared: destroying its
// unique_ptr needs the full type.
RootDependency::~RootDependency() = default;

void RootDependency::init(QWidget* context) {
  auto& base = core::base(context);
  // Set before anything else is built, because base() dereferences this pointer and the module
  // builders call it during init.
  _base = &base;
  auto& global = core::global(context);
  auto& analytics = *base.analytics;

  onboardingRepository = std::make_unique<core::OnboardingRepository>(*base.prefs);
  _userRds = std::make_unique<core::UserRDs>(*global.backendClient);
  userRepository =
      std::make_unique<core::UserRepository>(analytics, *global.authRepository, *_userRds);
  _teardown.add([this] { userRepository->dispose(); });

  core::UnifiedObjectIdMapper::registerKind<core::TemporaryObjectId>();
  core::UnifiedObjectIdMapper::registerKind<features::ComposeObjectId>();

  auto& appDb = *global.appDb;
  _addressBook = platform::AddressBook::create(base.applicationSupportDirectory);
  // The order matters: device contacts take the address book, participants take the device
  // contacts, and contactsAccess takes all three.
  deviceContactsRepository = std::make_unique<features::DeviceContactsRepository>(
      base.applicationSupportDirectory, std::make_unique<features::ContactsSqliteDs>(appDb),
      *base.logger, *_addressBook, base.urlOpener());
  participantsRepository = std::make_unique<features::ParticipantsRepositoryImpl>(
      *deviceContactsRepository, *base.logger,
      std::make_unique<features::ParticipantsSqliteDs>(appDb));
  contactsAccess = std::make_unique<inbox::AddressBookContactsAccess>(
      *_addressBook, *deviceContactsRepository, *participantsRepository);

  notesRepository = std::make_unique<features::NotesRepository>(
      std::make_unique<features::NotesSqliteDs>(appDb), analytics, _clock);
  groupsRepository = std::make_unique<features::GroupsRepository>(
      std::make_unique<features::GroupsSqliteDs>(appDb));

  sidebarRepository = std::make_unique<core::SidebarRepository>(*base.prefs, analytics);
  draftsRepository = std::make_unique<features::DraftsRepository>(
      base.appEvents(), std::make_unique<features::DraftsSqliteDs>(appDb));

  notificationFilterRepository = std::make_unique<features::NotificationFilterRepository>(
      analytics, std::make_unique<features::NotificationFilterSqliteDs>(appDb),
      [window = QPointer<QWidget>(context->window())] {
        // The QPointer turns null when the window is destroyed, and the answer is then false
        // instead of a read of a dead widget.
        return window && window->isActiveWindow();
      });
  // Stores the mute changes of the last 300 ms.
  _teardown.add([this] { notificationFilterRepository->dispose(); });
  notificationsRepository = std::make_unique<features::NotificationsRepository>(
      std::make_unique<features::LocalNotificationsPushDs>(base.localNotifications()),
      std::make_unique<features::FcmPushDs>(*base.logger, base.pushMessaging()),
      std::make_unique<features::NotificationSqliteDs>(appDb), *notificationFilterRepository,
      base.appEvents());
  _teardown.add([this] { notificationsRepository->dispose(); });
  chatSuggestionsRepository = std::make_unique<features::ChatSuggestionsRepository>(
      std::make_unique<features::ChatSuggestionsRDs>(*global.backendClient),
      std::make_unique<features::ChatSuggestionsLdsSqlite>(appDb));

  // The write-ahead log is watched beside the database because SQLite in that mode writes commits
  // to the log first; the main file may not change until a checkpoint.
  _databaseFiles = std::make_unique<core::FileUpdatesListener>(
      QStringList{global.dbPath, global.dbWalPath}, _clock);
  _databaseFiles->start();
  // Polling would otherwise go on after sign-out, once per signed-in scope ever built.
  _teardown.add([this] { _databaseFiles->dispose(); });
  _launchAgents = platform::LaunchAgents::create(_processes);
  localSendLaterRepository = std::make_unique<features::LocalSendLaterRepository>(
      std::make_unique<features::LocalSendLaterSqliteDs>(appDb), _databaseFiles->updates(),
      *_launchAgents);

  // Runs the modules factory now, over this half-built scope. Every store the module builders or
  // their repository factories dereference has to be made above this line; moving
  // localSendLaterRepository below it, for example, would make imessageModule dereference a null
  // pointer.
  chatModulesAggregator = std::make_unique<core::ChatModulesAggregator>(_modules(*this));
  _teardown.add([this] { chatModulesAggregator->dispose(); });
  chatModulesAggregator->initMappers();
  // Registered before the aggregator's init, so that a module that becomes ready during it is
  // already reported. `analytics` names the base scope's object, so the capture stays valid after
  // this function returns.
  _moduleReady = chatModulesAggregator->addOnModuleReadyCallback(
      [&analytics](core::MessengerId messenger) { analytics.messengerReadyEvent(messenger); });
  _teardown.add([this] { _moduleReady.cancel(); });
  importantSplitInboxRepository = std::make_unique<features::ImportantSplitInboxRepository>(
      *chatModulesAggregator,
      std::make_unique<features::ImportantSplitInboxSqliteDs>(appDb, *base.prefs));

  auto* aggregator = chatModulesAggregator.get();
  _windowListener = std::make_unique<core::AppWindowListener>(
      *context->window(), [this] { return closeModules(); },
      [aggregator] {
        core::fireAndForget(aggregator->checkConnection(), "ChatModulesAggregator.checkConnection");
      });
  // The callbacks hold this scope and a raw aggregator pointer, so the listener must not outlive
  // either.
  _teardown.add([this] { _windowListener.reset(); });

  chatModulesAggregator->init();
  // None of these starts is awaited: init returns while the stores may still be loading, and they
  // may finish in any order.
  core::fireAndForget(localSendLaterRepository->init(), "LocalSendLaterRepository.init");
  core::fireAndForget(participantsRepository->init(), "ParticipantsRepository.init");
  core::fireAndForget(draftsRepository->init(), "DraftsRepository.init");
  core::fireAndForget(notificationFilterRepository->init(), "NotificationFilterRepository.init");
  core::fireAndForget(notificationsRepository->init(), "NotificationsRepository.init");
  core::fireAndForget(notificationsRepository->requestPermissions(),
                      "NotificationsRepository.requestPermissions");

  _featureStoreWiring =
      std::make_unique<FeatureStoreWiring>(*chatModulesAggregator, base.appEvents(),
                                           *notificationFilterRepository, *notificationsRepository);
  _teardown.add([this] { _featureStoreWiring.reset(); });

  remindersRepository = std::make_unique<features::RemindersRepository>(
      analytics, std::make_unique<features::RemindersSqliteDs>(appDb), _clock);
  // Beside the notes' step in the dispose order; the periodic refresh would otherwise outlive
  // the sign-out, once more for every sign-in.
  _teardown.add([this] {
    remindersRepository->dispose();
    notesRepository->dispose();
  });

  splitInboxesRepository = std::make_unique<features::SplitInboxesRepository>(
      analytics, base.appEvents(), std::make_unique<features::SplitInboxSqliteDs>(appDb));
  _teardown.add([this] { splitInboxesRepository->dispose(); });
  lastSearchedChatsRepository = std::make_unique<features::LastSearchedChatsRepository>(
      std::make_unique<features::LastSearchedChatsSqliteDs>(appDb));
  dialogRecords = std::make_unique<AppDialogRecords>(*groupsRepository, *participantsRepository,
                                                     *chatModulesAggregator);
  composeRepository = std::make_unique<features::ComposeRepository>(
      std::make_unique<features::ComposeSqliteDs>(appDb));

  // Read at each call from where the scope sits, so a changed system setting applies at once.
  is24HourFormat = [place = QPointer<QWidget>(context)] {
    const auto locale = place ? place->locale() : QLocale::system();
    // Qt marks 12-hour patterns with an AM/PM field: "h:mm AP" contains "ap" when case is ignored
    // and gives false, while "HH:mm" gives true.
    return !locale.timeFormat(QLocale::ShortFormat)
                .contains(QLatin1String("ap"), Qt::CaseInsensitive);
  };
  // Comes after the reminders, the split inboxes and is24HourFormat because it is given all of
  // them here.
  commandBarRepository = std::make_unique<inbox::CommandBarRepository>(inbox::CommandBarServices{
      .appEvents = base.appEvents(),
      .aggregator = *chatModulesAggregator,
      .is24HourFormat = is24HourFormat,
      .notes = *notesRepository,
      .notificationFilter = *notificationFilterRepository,
      .participants = *participantsRepository,
      .reminders = *remindersRepository,
      .router = core::routing::Router::of(context),
      .sidebar = *sidebarRepository,
      .splitInboxes = *splitInboxesRepository,
      .urlOpener = base.urlOpener(),
      .supportEmail = QStringLiteral(LUMRA_SUPPORT_EMAIL),
      .clock = _clock,
  });
  sendLaterModeHandOff = std::make_unique<core::SendLaterModeHandOff>(base.appEvents());
}

// Runs the undo steps but leaves most stores allocated until the scope itself is destroyed. It
// does not call closeModules.
void RootDependency::dispose() {
  _teardown.run();
}

QCoro::Task<> RootDependency::closeModules() {
  if (!chatModulesAggregator) co_return;  // an init that failed before the modules
  // Only the first call starts the close. The completer is never reset, so later calls skip to the
  // wait and onAppWillClose runs once per scope.
  if (!_modulesClosed) {
    // Filled before the close starts, because the close is handed a reference to it and a call
    // arriving meanwhile must find it set. As a member, it needs the scope to live until the close
    // has ended.
    _modulesClosed.emplace();
    core::fireAndForget(
        core::completeWhenEnded(chatModulesAggregator->onAppWillClose(), *_modulesClosed),
        "closing the modules");
  }
  auto closed = _modulesClosed->wait();
  co_await closed;
}

RootDependency& root(const QWidget* context) {
  return core::findScope<RootDependency>(context);
}

}  // namespace lumra::app
