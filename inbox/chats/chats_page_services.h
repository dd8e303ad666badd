#pragma once

#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/analytics/analytics_repository.h"
#include "core/dialogs/dialog_records.h"
#include "core/events/app_events_repository.h"
#include "core/onboarding/onboarding_repository.h"
#include "core/scope/date_patterns.h"
#include "core/update/update_repository.h"
#include "features/last_searched_chats/last_searched_chats_repository.h"
#include "features/notifications/notification_settings_writer.h"
#include "features/split_inboxes/important_split_inbox_repository.h"
#include "features/split_inboxes/split_inboxes_repository.h"
#include "inbox/chats/chat_pane.h"
#include "inbox/chats/compose_chats_wm.h"
#include "inbox/chats/reminders/reminders_panel_services.h"
#include "inbox/chats/wa_loading_wm.h"
#include "inbox/command_bar/command_bar_repository.h"
#include "platform/window/window_chrome.h"

namespace lumra::inbox {

// What the chats page reads from the dependency scopes; it owns none of it. The pointers may be
// null while the app has no such service yet: the page then leaves out what needs it.
struct ChatsPageServices {
  core::ChatModulesAggregator& aggregator;
  core::AppEventsRepository& appEvents;
  core::AnalyticsRepository& analytics;
  features::SplitInboxesRepository& splitInboxes;
  features::ImportantSplitInboxRepository& importantSplitInbox;
  core::OnboardingRepository& onboarding;
  features::LastSearchedChatsRepository& lastSearchedChats;
  platform::WindowChrome& windowChrome;
  core::DatePatterns datePatterns;
  core::UpdateRepository* update = nullptr;
  CommandBarRepository* commandBar = nullptr;
  features::NotificationSettingsWriter* notificationFilter = nullptr;
  ComposeChats* compose = nullptr;
  // The header's reminders bell and its panel.
  std::optional<RemindersPanelServices> reminders;
  // What a row binds its dialog's person or group to when first shown.
  core::DialogRecords* dialogRecords = nullptr;
  // Whether every row shows its messenger's icon.
  std::function<bool()> showMessengerIconAlways;
  // Routes: the palette (with a command to start with, or none), the settings, and the quick
  // setup, which completes once its page is closed.
  std::function<void(BarCommand* initialCommand)> openCommandBar;
  std::function<void()> openSettings;
  std::function<QCoro::Task<>()> openQuickSetup;
  // The right pane while no chat is open.
  std::function<QWidget*(QWidget* parent)> startView;
  // The right pane of an open chat, built when a chat opens and then handed every later one
  // until none is open; without it the start view stays.
  std::function<ChatPane*(QWidget* parent, std::shared_ptr<core::UnifiedDialogEntity> dialog,
                          bool focusModeEnabled)>
      chatView;
  // The editor of a compose chat, built anew for each compose chat selected; without it the
  // start view stands for compose chats.
  std::function<QWidget*(QWidget* parent, qint64 composeChatId)> composeView;
  // The WhatsApp share of the first-load bar; without it the bar stays hidden.
  std::function<std::unique_ptr<WaLoadingWm>()> waLoading;
};

}  // namespace lumra::inbox
