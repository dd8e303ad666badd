#pragma once

#include <QString>
#include <QWidget>

#include "app/app.h"
#include "core/channel/channel_messenger.h"
#include "platform/window/window_chrome.h"
#include "testing/fake_backend/fake_backend.h"

namespace lumra::testing {

// The whole app in a scratch support folder, signed in, showing one dialog route; the modules
// are iMessage over the scratch Messages folder and stand-ins for WhatsApp and Telegram unless
// `modules` builds others.
class AppScene final : public QWidget {
 public:
  AppScene(const QString& scratch, const char* route, app::RootDependency::ModulesFactory modules = {});

 private:
  FakeBackend _backend;
  core::ChannelMessenger _channels;
  platform::RecordedWindowChrome _chrome;
  app::App* _app = nullptr;
};

// iMessage over `scratch`'s Messages folder and the scope's send-later store, then WhatsApp and
// Telegram stand-ins (Telegram signed in).
app::RootDependency::Modules standInModules(const QString& scratch, app::RootDependency& scope);

}  // namespace lumra::testing
