#pragma once

#include <QWidget>
#include <memory>

#include "app/app_router.h"
#include "app/root_dependency.h"
#include "core/routing/router.h"

namespace lumra::app {

// The application's root view, below the base and global scopes: the route table over the
// sign-in state, on the app's dark theme.
class App final : public QWidget {
 public:
  App(RootDependency::ModulesFactory modules, QWidget* parent);

  core::routing::Router& router() { return *_router; }

 private:
  std::unique_ptr<AppRouter> _appRouter;
  core::routing::Router* _router;
};

}  // namespace lumra::app
