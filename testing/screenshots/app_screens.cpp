// The signed-in app against the fake backend, as the local run shows it: the settings modal
// and the first-run quick setup over the chats page; and the realtime log panel.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QVBoxLayout>
#include <stdexcept>

#include "app/app.h"
#include "core/events/app_event.h"
#include "core/onboarding/onboarding_repository.h"
#include "core/routing/app_routes.h"
#include "core/scope/base_dependency.h"
#include "core/scope/dependency_widget.h"
#include "core/scope/global_dependency.h"
#include "imessage/module/imessage_chat_module.h"
#include "inbox/realtime_log/realtime_logs_list.h"
#include "platform/messages_automation/recording_messages_automation.h"
#include "platform/messages_folder/bookmark_messages_folder_access.h"
#include "platform/window/window_chrome.h"
#include "screen_registry.h"
#include "testing/fake_backend/fake_backend.h"
#include "testing/fake_chat_module/fake_chat_module.h"

namespace lumra::testing {
namespace {

void waitFor(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > 60000) throw std::runtime_error("The app did not get there in time");
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

// The whole app in a scratch support folder, signed in, showing one dialog route.
class AppScene final : public QWidget {
 public:
  // `then` runs once the route is shown.
  AppScene(const QString& scratch, const char* route,
           const std::function<void(app::App&)>& then = {}) {
    resize(1200, 800);
    qputenv("XDG_DATA_HOME", (scratch + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (scratch + "/config").toUtf8());
    qputenv(core::EnvFile::kPathVariable, (scratch + "/.env").toUtf8());
    QFile env(scratch + "/.env");
    if (!env.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write .env");
    const auto url = QByteArray::fromStdString(_backend.baseUrl());
    env.write("SECURE_STORAGE_PASSWORD=dev\nAPI_URL=" + url + "\nGOOGLE_OAUTH_URL=" + url + "\n");
    env.close();
    QDir().mkpath(scratch + "/Messages");

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(new core::AsyncDependencyWidget<core::BaseDependency>(
        [this] { return std::make_unique<core::BaseDependency>(core::BasePlatform::system(_channels)); },
        [this, scratch](QWidget* parent) {
          return new core::AsyncDependencyWidget<core::GlobalDependency>(
              [] { return std::make_unique<core::GlobalDependency>(); },
              [this, scratch](QWidget* parent) {
                return _app = new app::App(
                           [scratch](app::RootDependency&) {
                             app::RootDependency::Modules modules;
                             modules.push_back(std::make_unique<imessage::IMessageChatModule>(
                                 true,
                                 std::make_unique<platform::BookmarkMessagesFolderAccess>(
                                     scratch + "/bookmark", scratch + "/Messages"),
                                 std::make_unique<platform::RecordingMessagesAutomation>()));
                             for (const auto messenger :
                                  {core::MessengerId::whatsapp, core::MessengerId::telegram}) {
                               auto module = std::make_unique<FakeChatModule>(messenger);
                               module->statusAfterInit = messenger == core::MessengerId::telegram
                                                             ? core::ChatModuleStatus::ready
                                                             : core::ChatModuleStatus::unauthorized;
                               modules.push_back(std::move(module));
                             }
                             return modules;
                           },
                           _chrome, parent);
              },
              parent);
        },
        this));
    // The pages start as they are shown.
    show();
    waitFor([this] { return _app != nullptr; });
    // A fresh profile opens the quick setup at the first sign-in; any other route is shown
    // as it is after that first run.
    const bool quickSetup = route == QLatin1String(core::routing::kQuickSetupRoute);
    if (!quickSetup)
      core::OnboardingRepository(*core::base(_app).prefs).setCompleted(core::OnboardingStep::quickSetup);
    auto& auth = *core::global(_app).authRepository;
    QCoro::waitFor(auth.loginWithGoogle());
    waitFor([this, quickSetup] {
      return _app->router().currentChild() ==
             (quickSetup ? core::routing::kQuickSetupRoute : core::routing::kChatsRoute);
    });
    if (!quickSetup) _app->router().navigate(route);
    if (then) then(*_app);
  }

 private:
  FakeBackend _backend;
  core::ChannelMessenger _channels;
  platform::RecordedWindowChrome _chrome;
  app::App* _app = nullptr;
};

const ScreenRegistration settings("settings", [](const QString& scratch) {
  return std::make_unique<AppScene>(scratch, core::routing::kSettingsRoute);
});

const ScreenRegistration quickSetup("quick_setup", [](const QString& scratch) {
  return std::make_unique<AppScene>(scratch, core::routing::kQuickSetupRoute);
});

// Only the open chat's pane stays; with no chat page yet, the start view fills the window.
const ScreenRegistration focusMode("chats_page_focus_mode", [](const QString& scratch) {
  return std::make_unique<AppScene>(scratch, core::routing::kChatsRoute, [](app::App& app) {
    core::base(&app).appEvents().sendEvent(core::ToggleFocusMode());
  });
});

const ScreenRegistration realtimeLog("realtime_log", [](const QString&) {
  static core::CachedOutput output;
  const QStringList console[] = {
      {"\x1b[38;5;12m┌──────────────────────────────", "│ 💡 RootDependency: modules started",
       "└──────────────────────────────\x1b[0m"},
      {"\x1b[38;5;196m┌──────────────────────────────", "│ ⛔ Error while checking for updates",
       "├┄┄┄┄┄┄┄┄┄", "│ The feed could not be reached", "└──────────────────────────────\x1b[0m"},
      {"\x1b[38;5;12m┌──────────────────────────────", "│ 💡 onUpdaterCheckingForUpdate: null",
       "└──────────────────────────────\x1b[0m"},
  };
  for (const auto& entry : console) output.output(entry);
  auto panel = std::make_unique<inbox::RealtimeLogsList>(output);
  panel->resize(1200, 800);
  return panel;
});

}  // namespace
}  // namespace lumra::testing
