#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "conversation/chat/chat_page_registry.h"
#include "core/aggregator/chat_modules_aggregator.h"
#include "core/clock.h"
#include "core/completer.h"
#include "core/events/send_later_mode_hand_off.h"
#include "core/onboarding/onboarding_repository.h"
#include "core/scope/app_dependency.h"
#include "core/scope/teardown.h"
#include "core/settings/sidebar_repository.h"
#include "core/user/user_rds.h"
#include "core/user/user_repository.h"
#include "core/utils/app_window_listener.h"
#include "core/utils/file_updates_listener.h"
#include "features/chat_suggestions/chat_suggestions_repository.h"
#include "features/compose/compose_repository.h"
#include "features/drafts/drafts_repository.h"
#include "features/groups/groups_repository.h"
#include "features/last_searched_chats/last_searched_chats_repository.h"
#include "features/notes/notes_repository.h"
#include "features/notifications/notification_filter_repository.h"
#include "features/notifications/notifications_repository.h"
#include "features/participants/device_contacts_repository.h"
#include "features/participants/participants_repository_impl.h"
#include "features/reminders/reminders_repository.h"
#include "features/send_later/local_send_later_repository.h"
#include "features/split_inboxes/important_split_inbox_repository.h"
#include "features/split_inboxes/split_inboxes_repository.h"
#include "inbox/command_bar/command_bar_repository.h"
#include "inbox/settings/contacts_access.h"
#include "platform/process/disk_image_tool_stand_in.h"
#include "platform/process/system_process_runner.h"
#include "platform/window/window_focus.h"

namespace lumra::core {
class BaseDependency;
}

namespace lumra::app {

class FeatureStoreWiring;

// The signed-in scope: built by the root page on its first read, disposed with it.
class RootDependency final : public core::AppDependency {
  // First, so that they outlive the repositories using them.
  std::unique_ptr<platform::AddressBook> _addressBook;
  platform::SystemProcessRunner _processes;
  platform::DiskImageToolStandIn _diskImageTools{_processes};
  std::unique_ptr<platform::LaunchAgents> _launchAgents;

 public:
  using Modules = std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>>;
  // Builds the chat modules, in the order iMessage, WhatsApp, Telegram, over this scope.
  using ModulesFactory = std::function<Modules(RootDependency&)>;

  // `windowFocus`: the main window, which outlives the scope.
  RootDependency(ModulesFactory modules, platform::WindowFocus& windowFocus);
  ~RootDependency() override;

  // These three outlive the dialog entities, whose titles may be bound to their records.
  std::unique_ptr<features::DeviceContactsRepository> deviceContactsRepository;
  std::unique_ptr<features::ParticipantsRepositoryImpl> participantsRepository;
  std::unique_ptr<features::GroupsRepository> groupsRepository;
  std::unique_ptr<features::NotesRepository> notesRepository;
  std::unique_ptr<features::DraftsRepository> draftsRepository;
  // The scheduled messages of the iMessage and WhatsApp modules, one store for both.
  std::unique_ptr<features::LocalSendLaterRepository> localSendLaterRepository;
  std::unique_ptr<core::ChatModulesAggregator> chatModulesAggregator;
  std::unique_ptr<core::SidebarRepository> sidebarRepository;
  std::unique_ptr<features::NotificationFilterRepository> notificationFilterRepository;
  std::unique_ptr<features::NotificationsRepository> notificationsRepository;
  // Reply suggestions for the chat views, kept per chat and last message.
  std::unique_ptr<features::ChatSuggestionsRepository> chatSuggestionsRepository;
  std::unique_ptr<core::UserRepository> userRepository;
  std::unique_ptr<core::OnboardingRepository> onboardingRepository;
  std::unique_ptr<inbox::ContactsAccess> contactsAccess;
  std::unique_ptr<features::ImportantSplitInboxRepository> importantSplitInboxRepository;
  std::unique_ptr<features::RemindersRepository> remindersRepository;
  std::unique_ptr<features::SplitInboxesRepository> splitInboxesRepository;
  // The chats opened from the chat search.
  std::unique_ptr<features::LastSearchedChatsRepository> lastSearchedChatsRepository;
  std::unique_ptr<features::ComposeRepository> composeRepository;
  // What the chat tiles bind a dialog's title and picture to.
  std::unique_ptr<core::DialogRecords> dialogRecords;
  // The palette's commands; built last, over the stores above.
  std::unique_ptr<inbox::CommandBarRepository> commandBarRepository;
  // The messengers' chat pages, which the app registers as their modules are built.
  std::unique_ptr<conversation::ChatPageRegistry> chatPageRegistry =
      std::make_unique<conversation::ChatPageRegistry>();
  // Keeps the palette's send-later mode for a chat view that opens after it was sent.
  std::unique_ptr<core::SendLaterModeHandOff> sendLaterModeHandOff;

  void init(QWidget* context) override;
  void dispose() override;
  // Closes the modules as the app's quit does, so that nothing they started outside the app
  // (a browser) outlives the scope; a later call waits for that same close.
  QCoro::Task<> closeModules();

  // Whether the platform asks for 24-hour time, read afresh at each call.
  std::function<bool()> is24HourFormat;
  const core::Clock& clock() const { return _clock; }
  core::Clock& clock() { return _clock; }

  // The scope above this one, known from `init` on (the modules are built there).
  core::BaseDependency& base() const { return *_base; }
  platform::ProcessRunner& processes() { return _processes; }
  // The disk-image tool over the system's processes, for the browser download.
  platform::ProcessRunner& diskImageTools() { return _diskImageTools; }
  platform::WindowFocus& windowFocus() { return _windowFocus; }

 private:
  core::BaseDependency* _base = nullptr;
  ModulesFactory _modules;
  platform::WindowFocus& _windowFocus;
  core::SystemClock _clock;
  std::unique_ptr<core::UserRDs> _userRds;
  // Tells the local send-later store when the app database files change.
  std::unique_ptr<core::FileUpdatesListener> _databaseFiles;
  core::Subscription _moduleReady;
  std::unique_ptr<core::AppWindowListener> _windowListener;
  // Set once the modules' close has started.
  std::optional<core::Completer<>> _modulesClosed;
  std::unique_ptr<FeatureStoreWiring> _featureStoreWiring;
  // Undoes what `init` built, so that dispose is safe after a failed init too.
  core::Teardown _teardown;
};

// The nearest signed-in scope above `context`.
RootDependency& root(const QWidget* context);

}  // namespace lumra::app
