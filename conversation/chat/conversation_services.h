#pragma once

#include <QCoroTask>
#include <functional>

#include "conversation/chat/chat_page_registry.h"
#include "conversation/messages/message_row_services.h"
#include "conversation/text_fields/spell_check_service.h"
#include "core/aggregator/chat_modules_aggregator.h"
#include "core/analytics/analytics_repository.h"
#include "core/clipboard/clipboard_repository.h"
#include "core/clock.h"
#include "core/events/app_events_repository.h"
#include "core/scope/date_patterns.h"
#include "core/settings/app_settings_repository.h"
#include "core/settings/sidebar_repository.h"
#include "features/groups/groups_repository.h"
#include "features/notes/notes_repository.h"
#include "features/participants/participants_repository.h"
#include "features/reminders/reminders_repository.h"
#include "inbox/command_bar/initial_command_data_repository.h"

class QWidget;

namespace lumra::inbox {
class BarCommand;
}

namespace lumra::conversation {

// What the conversation screens read from the dependency scopes; they own none of it.
struct ConversationServices {
  core::ChatModulesAggregator& aggregator;
  core::AppEventsRepository& appEvents;
  core::AnalyticsRepository& analytics;
  core::ClipboardRepository& clipboard;
  core::SidebarRepository& sidebar;
  features::ParticipantsRepository& participants;
  features::GroupsRepository& groups;
  features::NotesRepository& notes;
  features::RemindersRepository& reminders;
  // Where the side panel offers the person it shows to the command palette.
  inbox::InitialCommandDataRepository& initialCommandData;
  const ChatPageRegistry& chatPages;
  // What every message input reads: the spelling settings and the spell checker.
  core::AppSettingsRepository& appSettings;
  SpellCheckService& spellCheck;
  // What the message rows and scheduled-message bubbles of the chat pages read.
  MessageRowServices& messageRows;
  // Opens the command palette on `command`; completes once the palette has closed.
  std::function<QCoro::Task<>(inbox::BarCommand& command)> openCommandBar;
  // Whether the platform asks for 24-hour time, asked at each call.
  std::function<bool()> is24HourFormat;
  const core::Clock& clock;
  // The system's date formats, as read at start.
  core::DatePatterns datePatterns;
  // The application-support folder: the people's photos go to its "contacts_avatars".
  QString applicationSupportDirectory;
  // Asks the user for an image file; none when they chose none.
  std::function<QCoro::Task<std::optional<QString>>(QWidget* parent)> pickImage;
};

}  // namespace lumra::conversation
