/*
 * Brings the app up inside one widget and leaves it signed in on the wanted route. The constructor
 * first points the environment at the scratch folder and the fake backend, then registers the
 * plug-in on the channels, and only then builds the nested dependency widgets that end in the app.
 * Since those finish asynchronously, it waits for the app, signs in, and waits again for a page
 * before it navigates. A failed sign-in leaves the constructor as an exception.
 */
#include "app_scene.h"

#include <QFile>
#include <QSettings>
#include <QVBoxLayout>
#include <stdexcept>

#include "app/lumra_main.h"
#include "core/fire_and_forget.h"
#include "core/onboarding/onboarding_repository.h"
#include "core/routing/app_routes.h"
#include "core/scope/base_dependency.h"
#include "core/scope/dependency_widget.h"
#include "core/scope/global_dependency.h"
#include "imessage/module/imessage_chat_module.h"
#include "plugin/trivane_plugin.h"
#include "screen_wait.h"
#include "testing/fake_chat_module/fake_chat_module.h"
#include "testing/media_registry/machine_media_registry.h"

namespace lumra::testing {

app::RootDependency::Modules standInModules(app::RootDependency& scope) {
  app::RootDependency::Modules modules;
  modules.push_back(app::imessageModule(scope));
  for (const auto messenger : {core::MessengerId::whatsapp, core::MessengerId::telegram}) {
    auto module = std::make_unique<FakeChatModule>(messenger);
    module->statusAfterInit = messenger == core::MessengerId::telegram
                                  ? core::ChatModuleStatus::ready
                                  : core::ChatModuleStatus::unauthorized;
    modules.push_back(std::move(module));
  }
  return modules;
}

namespace {

// Stores how the sign-in ended instead of throwing: the optional stays empty while it runs, holds
// a null exception_ptr on success and the caught exception on failure.
QCoro::Task<> signInto(core::AuthRepository& auth,
                       std::shared_ptr<std::optional<std::exception_ptr>> outcome) {
  try {
    co_await auth.loginWithGoogle();
    *outcome = nullptr;
  } catch (...) {
    *outcome = std::current_exception();
  }
}

}  // namespace

// Bounded: without loopback the fake backend cannot be reached and the sign-in never ends.
void AppScene::signIn(core::AuthRepository& auth) {
  // Shared with the coroutine, which can still be running when the wait below gives up and this
  // function is left; a local captured by reference would then dangle.
  auto outcome = std::make_shared<std::optional<std::exception_ptr>>();
  core::fireAndForget(signInto(auth, outcome), "screenshots: sign-in");
  waitFor([&] { return outcome->has_value(); }, "the sign-in at the fake backend (is loopback up?)",
          kSignInLimit);
  // The first star opens the shared pointer, the second the optional; a null exception_ptr tests
  // false, so success falls through.
  if (**outcome) std::rethrow_exception(**outcome);
}

AppScene::AppScene(const QString& scratch, const char* route,
                   app::RootDependency::ModulesFactory modules) {
  if (!modules) modules = [](app::RootDependency& scope) { return standInModules(scope); };
  resize(1200, 800);
  // These variables hold for the whole process and must be set before anything below looks up its
  // folders, or it would use the user's own.
  qputenv("XDG_DATA_HOME", (scratch + "/data").toUtf8());
  qputenv("XDG_CONFIG_HOME", (scratch + "/config").toUtf8());
  useMachineMediaRegistry();
  qputenv("XDG_CACHE_HOME", (scratch + "/cache").toUtf8());
  qputenv(core::EnvFile::kPathVariable, (scratch + "/.env").toUtf8());
  QFile env(scratch + "/.env");
  if (!env.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write .env");
  const auto url = QByteArray::fromStdString(_backend.baseUrl());
  env.write("SECURE_STORAGE_PASSWORD=dev\nAPI_URL=" + url + "\nGOOGLE_OAUTH_URL=" + url + "\n");
  // Closing flushes the text to disk before the app's dependencies are built.
  env.close();
  // The first-run hints would float over the page a screen is about; the quick setup still opens.
  {
    // The block ends the life of the settings object before the app starts, so its changes are
    // written out by then.
    QSettings prefs;
    core::OnboardingRepository onboarding(prefs);
    using core::OnboardingStep;
    for (const auto step : {OnboardingStep::welcome, OnboardingStep::commandBar,
                            OnboardingStep::sideBar, OnboardingStep::reminder,
                            OnboardingStep::sendLater})
      onboarding.setCompleted(step);
  }
  // The plug-in over the simulated Messages app, whose panel grants its Messages folder.
  _messages = std::make_unique<SimulatedPluginPlatform>(scratch);
  _messages->panel.choice = _messages->messagesFolder;
  // Registered before the widgets below exist, because BaseDependency is built over these same
  // channels.
  core::PluginRegistrar registrar{_channels, _messages->platform};
  plugin::TrivanePlugin::registerWith(registrar);

  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  // Each level builds its child from the callback once its own dependency is there, so _app stays
  // null until both the base and the global one are ready.
  box->addWidget(new core::AsyncDependencyWidget<core::BaseDependency>(
      [this] { return std::make_unique<core::BaseDependency>(core::BasePlatform::system(_channels)); },
      [this, modules](QWidget* parent) {
        return new core::AsyncDependencyWidget<core::GlobalDependency>(
            [] { return std::make_unique<core::GlobalDependency>(); },
            [this, modules](QWidget* parent) {
              return _app = new app::App(modules, _chrome, _windowFocus, parent);
            },
            parent);
      },
      this));
  // The pages start as they are shown.
  show();
  waitFor([this] { return _app != nullptr; });
  signIn(*core::global(_app).authRepository);
  // A first sign-in may open the quick setup over the chats at once.
  waitFor([this] {
    const auto shown = _app->router().currentChild();
    return shown == core::routing::kChatsRoute || shown == core::routing::kQuickSetupRoute;
  });
  // Skipped when the wanted route is already open, as when the quick setup came up by itself and
  // is also the one asked for.
  if (_app->router().currentChild() != route) _app->router().navigate(route);
}

}  // namespace lumra::testing
