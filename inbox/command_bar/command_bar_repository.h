#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/clock.h"
#include "core/events/app_events_repository.h"
#include "core/routing/router.h"
#include "core/settings/sidebar_repository.h"
#include "features/notes/notes_repository.h"
#include "features/notifications/notification_settings_writer.h"
#include "features/participants/participants_repository.h"
#include "features/reminders/reminders_repository.h"
#include "features/split_inboxes/split_inboxes_repository.h"
#include "inbox/command_bar/bar_command.h"
#include "inbox/command_bar/initial_command_data_repository.h"
#include "platform/url_opener/url_opener.h"

namespace lumra::inbox {

// What the palette's commands act on.
struct CommandBarServices {
  core::AppEventsRepository& appEvents;
  core::ChatModulesAggregator& aggregator;
  // Whether the platform asks for 24-hour time, asked at each call.
  std::function<bool()> is24HourFormat;
  features::NotesRepository& notes;
  features::NotificationSettingsWriter& notificationFilter;
  features::ParticipantsRepository& participants;
  features::RemindersRepository& reminders;
  core::routing::Router& router;
  core::SidebarRepository& sidebar;
  features::SplitInboxesRepository& splitInboxes;
  platform::UrlOpener& urlOpener;
  // Where "Contact Us" writes to.
  QString supportEmail;
  const core::Clock& clock;
};

// The palette's twenty commands in listing order (higher priority first, creation order among
// equals) and the one prefill context they share. The commands are reused from run to run.
class CommandBarRepository {
 public:
  explicit CommandBarRepository(CommandBarServices services);
  CommandBarRepository(const CommandBarRepository&) = delete;
  CommandBarRepository& operator=(const CommandBarRepository&) = delete;

  const std::vector<std::unique_ptr<BarCommand>>& commands() const { return _commands; }
  InitialCommandDataRepository& initialCommandDataRepository() {
    return _initialCommandDataRepository;
  }

 private:
  void init(CommandBarServices& services);

  InitialCommandDataRepository _initialCommandDataRepository;
  std::vector<std::unique_ptr<BarCommand>> _commands;
};

}  // namespace lumra::inbox
