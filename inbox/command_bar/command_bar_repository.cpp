/*
 * Creates the palette's commands, gives each the shared prefill context and sorts them for
 * listing, all during construction. The command objects stay at the same address for the
 * repository's whole life, so the rest of the palette can work with plain pointers to them.
 */
#include "inbox/command_bar/command_bar_repository.h"

#include <algorithm>

#include "inbox/command_bar/commands/app_commands.h"
#include "inbox/command_bar/commands/chat_event_commands.h"
#include "inbox/command_bar/commands/mute_commands.h"
#include "inbox/command_bar/commands/participant_commands.h"
#include "inbox/command_bar/commands/send_later_commands.h"
#include "inbox/command_bar/commands/split_inbox_commands.h"

namespace lumra::inbox {

CommandBarRepository::CommandBarRepository(CommandBarServices services) { init(services); }

void CommandBarRepository::init(CommandBarServices& s) {
  auto add = [this](std::unique_ptr<BarCommand> command) {
    _commands.push_back(std::move(command));
  };
  add(std::make_unique<FindChatCommand>(s.appEvents));
  add(std::make_unique<OpenChatCommand>(s.appEvents, s.aggregator));
  add(std::make_unique<CreateComposeChatCommand>(s.appEvents));
  add(std::make_unique<CreateSplitInboxCommand>(s.splitInboxes));
  add(std::make_unique<AddChatToSplitInboxCommand>(s.splitInboxes, s.aggregator));
  add(std::make_unique<RemoveSplitInboxCommand>(s.splitInboxes));
  add(std::make_unique<RemoveChatFromSplitInboxCommand>(s.splitInboxes, s.aggregator));
  add(std::make_unique<MarkChatDoneCommand>(s.appEvents, s.aggregator));
  add(std::make_unique<OpenSettingsCommand>(s.router));
  add(std::make_unique<ToggleFocusModeCommand>(s.appEvents));
  add(std::make_unique<ToggleSidebarCommand>(s.sidebar));
  add(std::make_unique<AddParticipantNoteCommand>(s.participants, s.notes));
  add(std::make_unique<MinimizeScreenCommand>(s.router));
  add(std::make_unique<ToggleMuteChatCommand>(s.aggregator, s.notificationFilter));
  add(std::make_unique<MuteUntilChatCommand>(s.aggregator, s.notificationFilter, s.is24HourFormat,
                                             s.clock));
  add(std::make_unique<ShowAllChatsCommand>(s.appEvents));
  add(std::make_unique<ShowUnreadChatsCommand>(s.appEvents));
  add(std::make_unique<SendLaterCommand>(s.appEvents, s.aggregator, s.is24HourFormat, s.clock));
  add(std::make_unique<RemindMeCommand>(s.participants, s.reminders, s.is24HourFormat, s.clock));
  add(std::make_unique<OpenSupportCommand>(s.urlOpener, s.supportEmail));

  // Each command gets the address of a member. It stays valid because the repository cannot be
  // copied or moved, and the member is declared before `_commands`, so it is destroyed after them.
  for (const auto& command : _commands) command->init(&_initialCommandDataRepository);
  // Moves the owning pointers, not the commands. Stability keeps creation order among equals: A,
  // B, C with priorities 0, 5, 0 become B, A, C, where a plain sort could also give B, C, A.
  std::stable_sort(_commands.begin(), _commands.end(), [](const auto& a, const auto& b) {
    return a->sortPriority() > b->sortPriority();
  });
}

}  // namespace lumra::inbox
