/*
 * Routes command requests either straight to a run or into the palette. Named commands are looked
 * up by C++ type in the registry and go through onCommandSelected, which tries the run first and
 * falls back to openCommandBar. Without a registry the typed lookup throws, whereas missing
 * analytics or a missing palette hook just skips that step.
 */
#include "inbox/chats/command_bar_wm.h"

#include "core/errors.h"
#include "inbox/command_bar/commands/split_inbox_commands.h"
#include "inbox/command_bar/suggestions.h"

namespace lumra::inbox {

CommandBarWm::CommandBarWm(CommandBarRepository* registry, core::AnalyticsRepository* analytics,
                           OpenPalette openPalette)
    : _registry(registry), _analytics(analytics), _openPalette(std::move(openPalette)) {}

const std::vector<BarCommand*>& CommandBarWm::commandsWithShortcuts() {
  if (!_commandsWithShortcuts) {
    // Emplaced even without a registry, so an empty result is kept too, and commands registered
    // after the first call are not picked up. The pointers are borrowed from the registry.
    _commandsWithShortcuts.emplace();
    if (_registry) {
      for (const auto& command : _registry->commands())
        if (!command->shortcuts().empty()) _commandsWithShortcuts->push_back(command.get());
    }
  }
  return *_commandsWithShortcuts;
}

void CommandBarWm::openCommandBar(BarCommand* initialCommand) {
  if (_openPalette) _openPalette(initialCommand);
}

void CommandBarWm::onCommandBarButtonPressed() {
  if (_analytics) _analytics->commandBarButtonPressedEvent();
  openCommandBar();
}

void CommandBarWm::onCommandSelected(BarCommand& command) {
  if (!command.runIfPossible()) openCommandBar(&command);
}

template <typename C>
C& CommandBarWm::firstCommand(const char* notFound) const {
  if (_registry) {
    // Registry order decides when several commands match, and dynamic_cast accepts subclasses of C
    // as well.
    for (const auto& command : _registry->commands())
      if (auto* typed = dynamic_cast<C*>(command.get())) return *typed;
  }
  throw core::NotFoundError(notFound);
}

void CommandBarWm::openCreateSplitInboxCommand() {
  onCommandSelected(firstCommand<CreateSplitInboxCommand>("CreateSplitInboxCommand not found"));
}

void CommandBarWm::runSelectChatToAddToSplitInboxCommand() {
  onCommandSelected(
      firstCommand<AddChatToSplitInboxCommand>("AddChatToSplitInboxCommand not found"));
}

void CommandBarWm::runAddChatToSplitInboxCommand(const DialogPtr& dialog) {
  auto& command =
      firstCommand<AddChatToSplitInboxCommand>("AddChatToSplitInboxCommand not found");
  // Both settings go onto the registry's own command object before onCommandSelected, which may
  // run it at once.
  command.disablePrefillParamsForNextRun();
  command.setInputParam(std::make_shared<SelectChatSuggestion>(dialog));
  onCommandSelected(command);
}

}  // namespace lumra::inbox
