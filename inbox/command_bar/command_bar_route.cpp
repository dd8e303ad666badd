/*
 * Builds the palette page from a route's untyped arguments and gives it a close action that
 * navigates to the chats page.
 */
#include "inbox/command_bar/command_bar_route.h"

#include "core/routing/app_routes.h"
#include "inbox/command_bar/command_bar_view.h"

namespace lumra::inbox {

QWidget* buildCommandBarPage(QWidget* parent, const std::any& args,
                             CommandBarRepository& commandBarRepository,
                             core::AppEventsRepository& appEvents,
                             core::AnalyticsRepository& analytics, core::routing::Router& router) {
  // The pointer form gives null for empty or differently typed `args` instead of throwing.
  const auto* routeArgs = std::any_cast<CommandBarRouteArgs>(&args);
  return new CommandBarView(
      commandBarRepository, appEvents, analytics,
      [&router] { router.navigate(core::routing::kChatsRoute); },
      routeArgs ? routeArgs->initialCommand : nullptr, parent);
}

}  // namespace lumra::inbox
