/*
 * Builds the route table from the given page builders and guards the root route by the sign-in
 * state.
 */
#include "app/app_router.h"

#include "core/routing/app_routes.h"

namespace lumra::app {

using core::routing::Route;
namespace routes = core::routing;

core::routing::RouteGuard AuthGuard::guard() const {
  // The check captures the repository, not `this`, because routes() calls guard() on a temporary
  // that is gone before the check runs.
  auto& auth = _auth;
  return {
      [&auth] { return auth.authStatus().value() == core::AuthenticationStatus::authenticated; },
      routes::kAuthRoute};
}

std::vector<Route> AppRouter::routes() const {
  Route root{.name = routes::kRootRoute, .page = _pages.root, .guard = AuthGuard(_auth).guard()};
  root.children = {
      Route{.name = routes::kChatsRoute, .page = _pages.chats},
      Route{.name = routes::kCommandBarRoute,
            .path = "command-bar",
            .page = _pages.commandBar,
            .fullscreenDialog = true},
      Route{.name = routes::kSettingsRoute,
            .path = "setttngs",
            .page = _pages.settings,
            .fullscreenDialog = true},
      Route{.name = routes::kQuickSetupRoute,
            .path = "quick-setup",
            .page = _pages.quickSetup,
            .fullscreenDialog = true},
  };
  // The sign-in route stands beside the root, outside its guard, since that guard redirects here.
  return {root, Route{.name = routes::kAuthRoute, .page = _pages.auth}};
}

}  // namespace lumra::app
