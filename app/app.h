#pragma once

#include <QWidget>
#include <memory>

#include "app/app_router.h"
#include "app/root_dependency.h"
#include "core/routing/router.h"
#include "platform/window/window_chrome.h"
#include "platform/window/window_focus.h"

namespace lumra::app {

// The application's root view, below the base and global scopes: the route table over the
// sign-in state, on the app's dark theme.
class App final : public QWidget {
 public:
  // `chrome`: the main window's frame, whose buttons the chats page moves in full screen;
  // `windowFocus`: the main window, brought to the front by the modules.
  App(RootDependency::ModulesFactory modules, platform::WindowChrome& chrome,
      platform::WindowFocus& windowFocus, QWidget* parent);

  core::routing::Router& router() { return *_router; }

 private:
  std::unique_ptr<AppRouter> _appRouter;
  core::routing::Router* _router;
};

}  // namespace lumra::app
