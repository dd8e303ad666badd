#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "core/analytics/analytics_repository.h"
#include "inbox/chats/dialog_order.h"
#include "inbox/command_bar/command_bar_repository.h"

namespace lumra::inbox {

// Opening the command palette and running commands from keys, buttons and row menus.
// GUI thread only.
class CommandBarWm {
 public:
  // Shows the palette, with a command to start with or none.
  using OpenPalette = std::function<void(BarCommand* initialCommand)>;

  // `registry` may be null while the app has no palette: every key and button then does nothing
  // but the lookups of a named command, which fail as for a registry without it.
  CommandBarWm(CommandBarRepository* registry, core::AnalyticsRepository* analytics,
               OpenPalette openPalette);

  // The registry's commands that have shortcuts, in registry order; taken once.
  const std::vector<BarCommand*>& commandsWithShortcuts();

  void openCommandBar(BarCommand* initialCommand = nullptr);
  void onCommandBarButtonPressed();
  // Runs the command when it has what it needs, else opens the palette on it.
  void onCommandSelected(BarCommand& command);
  // NotFoundError "CreateSplitInboxCommand not found" without one.
  void openCreateSplitInboxCommand();
  // NotFoundError "AddChatToSplitInboxCommand not found" without one.
  void runSelectChatToAddToSplitInboxCommand();
  // The add-to-split-inbox command with this chat already chosen; it asks only for the inbox.
  void runAddChatToSplitInboxCommand(const DialogPtr& dialog);

 private:
  template <typename C>
  C& firstCommand(const char* notFound) const;

  CommandBarRepository* _registry;
  core::AnalyticsRepository* _analytics;
  OpenPalette _openPalette;
  std::optional<std::vector<BarCommand*>> _commandsWithShortcuts;
};

}  // namespace lumra::inbox
