#pragma once

#include <QString>
#include <QWidget>
#include <chrono>

#include "app/app.h"
#include "core/auth/auth_repository.h"
#include "core/channel/channel_messenger.h"
#include "platform/window/window_chrome.h"
#include "testing/fake_backend/fake_backend.h"
#include "testing/simulated_messages/simulated_plugin_platform.h"
#include "testing/window_focus/counting_window_focus.h"

namespace lumra::testing {

// The whole app in a scratch support folder, signed in and past the first-run hints, showing one
// dialog route; the modules are iMessage over the plug-in on a simulated Messages app in the
// scratch folder and stand-ins for WhatsApp and Telegram unless `modules` builds others.
class AppScene final : public QWidget {
 public:
  AppScene(const QString& scratch, const char* route, app::RootDependency::ModulesFactory modules = {});

 private:
  static constexpr std::chrono::seconds kSignInLimit{20};
  // Throws, naming the cause, when the sign-in fails or does not end within the limit.
  void signIn(core::AuthRepository& auth);

  FakeBackend _backend;
  std::unique_ptr<SimulatedPluginPlatform> _messages;
  core::ChannelMessenger _channels;
  platform::RecordedWindowChrome _chrome;
  CountingWindowFocus _windowFocus;
  app::App* _app = nullptr;
};

// iMessage over the plug-in on the scope's channels and its send-later store, then WhatsApp
// and Telegram stand-ins (Telegram signed in).
app::RootDependency::Modules standInModules(app::RootDependency& scope);

}  // namespace lumra::testing
