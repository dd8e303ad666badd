#include "app/app.h"

#include <QVBoxLayout>

#include "app/chats_page.h"
#include "app/root_view.h"
#include "core/scope/base_dependency.h"
#include "core/scope/global_dependency.h"
#include "core/start/auth_view.h"

namespace lumra::app {

App::App(RootDependency::ModulesFactory modules, platform::WindowChrome& chrome, QWidget* parent)
    : QWidget(parent) {
  auto& auth = *core::global(this).authRepository;
  _appRouter = std::make_unique<AppRouter>(
      auth, AppRouter::Pages{
                .root = [modules](QWidget* parent,
                                  const std::any&) { return new RootView(modules, parent); },
                .chats = [&chrome](QWidget* parent,
                                   const std::any&) { return buildChatsPage(parent, chrome); },
                .auth = [&auth](QWidget* parent,
                                const std::any&) { return new core::AuthView(auth, parent); },
            });
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  _router =
      new core::routing::Router([router = _appRouter.get()] { return router->routes(); }, this);
  box->addWidget(_router);
  auto& analytics = *core::base(this).analytics;
  _router->addNavigationObserver(
      [&analytics](const QString& route) { analytics.screenViewEvent(route); });
  _router->start();
}

}  // namespace lumra::app
