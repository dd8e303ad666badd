/*
 * Sets up the app's navigation: a router widget that fills the root view, and builder functions
 * that make the page for each route. The builders find the base, global and signed-in scopes
 * through the widget they get as parent, and hand the page references and pointers to the objects
 * there, so those objects have to outlive it. The constructor makes the route table first, then
 * the router that reads it, then adds the analytics observer, and starts navigation last.
 */
#include "app/app.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include "app/chats_page.h"
#include "app/login_views.h"
#include "app/root_view.h"
#include "core/errors.h"
#include "core/routing/app_routes.h"
#include "core/scope/base_dependency.h"
#include "core/scope/global_dependency.h"
#include "core/start/auth_view.h"
#include "inbox/command_bar/command_bar_route.h"
#include "inbox/quick_setup/quick_setup_view.h"
#include "inbox/settings/settings_view.h"

namespace lumra::app {

namespace {

inbox::PackageInfo packageInfo() {
  const auto version = QCoreApplication::applicationVersion();
  // A missing version is an error, not a blank entry. The settings page gets this function
  // uncalled, so the error is thrown when the function is called, not while the page's services
  // are put together.
  if (version.isEmpty()) throw core::NotFoundError("No application version");
  return {version, QStringLiteral(LUMRA_BUILD_NUMBER)};
}

// Closing a dialog returns the root page to the chats page below it.
std::function<void()> backToChats(QWidget* page) {
  // The router is looked up once, while the page is being built, and captured by reference, so the
  // callback may run only while that router lives.
  auto& router = core::routing::Router::of(page);
  return [&router] { router.navigate(core::routing::kChatsRoute); };
}

QWidget* buildSettingsPage(QWidget* parent, const std::any&) {
  auto& scope = root(parent);
  auto& base = core::base(parent);
  return new inbox::SettingsView(
      inbox::SettingsServices{
          .aggregator = *scope.chatModulesAggregator,
          .analytics = *base.analytics,
          .appSettings = *base.appSettings,
          .auth = *core::global(parent).authRepository,
          .user = *scope.userRepository,
          .contacts = *scope.contactsAccess,
          .packageInfo = packageInfo,
          .images = base.imageCache.get(),
          .loginViews = loginViews(*scope.chatModulesAggregator, *base.analytics),
      },
      backToChats(parent), parent);
}

QWidget* buildCommandBarPage(QWidget* parent, const std::any& args) {
  auto& base = core::base(parent);
  // The route arguments pass through unread. The namespace has to stay in the call, because this
  // wrapper has the same name as the inbox function.
  return inbox::buildCommandBarPage(parent, args, *root(parent).commandBarRepository,
                                    base.appEvents(), *base.analytics,
                                    core::routing::Router::of(parent));
}

QWidget* buildQuickSetupPage(QWidget* parent, const std::any&) {
  auto& scope = root(parent);
  auto& analytics = *core::base(parent).analytics;
  return new inbox::QuickSetupView(
      inbox::QuickSetupServices{
          .analytics = analytics,
          .onboarding = *scope.onboardingRepository,
          .aggregator = *scope.chatModulesAggregator,
          .contacts = *scope.contactsAccess,
          .loginViews = loginViews(*scope.chatModulesAggregator, analytics),
      },
      backToChats(parent), parent);
}

}  // namespace

App::App(RootDependency::ModulesFactory modules, platform::WindowChrome& chrome,
         platform::WindowFocus& windowFocus, QWidget* parent)
    : QWidget(parent) {
  auto& auth = *core::global(this).authRepository;
  // `modules` is copied into the root page's builder, while `windowFocus`, `chrome` and `auth` are
  // held by reference and must live for as long as pages can be built.
  _appRouter = std::make_unique<AppRouter>(
      auth, AppRouter::Pages{
                .root = [modules, &windowFocus](
                            QWidget* parent,
                            const std::any&) { return new RootView(modules, windowFocus, parent); },
                .chats = [&chrome](QWidget* parent,
                                   const std::any&) { return buildChatsPage(parent, chrome); },
                .commandBar = buildCommandBarPage,
                .settings = buildSettingsPage,
                .quickSetup = buildQuickSetupPage,
                .auth = [&auth](QWidget* parent,
                                const std::any&) { return new core::AuthView(auth, parent); },
            });
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  _router =
      new core::routing::Router([router = _appRouter.get()] { return router->routes(); }, this);
  box->addWidget(_router);
  auto& analytics = *core::base(this).analytics;
  // Added before start(), so the observer is already in place for the first navigation.
  _router->addNavigationObserver(
      [&analytics](const QString& route) { analytics.screenViewEvent(route); });
  _router->start();
}

}  // namespace lumra::app
