#pragma once

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/events/app_events_repository.h"
#include "features/participants/participants_repository.h"
#include "features/reminders/reminders_repository.h"

namespace lumra::inbox {

// What the reminders bell and its panel read: the due reminders, the people they are about,
// the chats to open and the bus that opens them.
struct RemindersPanelServices {
  features::RemindersRepository& reminders;
  features::ParticipantsRepository& participants;
  core::ChatModulesAggregator& aggregator;
  core::AppEventsRepository& appEvents;
};

}  // namespace lumra::inbox
