// The WhatsApp module as the local run shows it: the real module driving the headless Chromium
// against the fake web client playing the seed's WhatsApp chats. Render it in a network
// namespace with only loopback.

#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "app/root_dependency.h"
#include "app_scene.h"
#include "core/routing/app_routes.h"
#include "core/ui/qr_code_view.h"
#include "inbox/chats/chats_view.h"
#include "inbox/chats/chats_view_state.h"
#include "inbox/chats/tab_bar/chats_tab_bar.h"
#include "inbox/quick_setup/permission_card.h"
#include "inbox/quick_setup/quick_setup_view.h"
#include "inbox/settings/settings_view.h"
#include "screen_registry.h"
#include "screen_wait.h"
#include "testing/local_run/local_run_modules.h"
#include "whatsapp/login/whatsapp_login_view.h"
#include "whatsapp/module/whatsapp_chat_module.h"

namespace lumra::testing {
namespace {

using namespace std::chrono_literals;

// An app scene that closes the browser before it goes, as quitting the app does.
class BrowserClosingScene final : public QWidget {
 public:
  // `inScope` is any widget inside the app's root scope.
  BrowserClosingScene(std::unique_ptr<AppScene> scene, QWidget* inScope)
      : _scene(scene.release()), _inScope(inScope) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(_scene);
    resize(_scene->size());
  }
  ~BrowserClosingScene() override {
    auto& scope = app::root(_inScope);
    QCoro::waitFor(
        scope.chatModulesAggregator->getModule<whatsapp::WhatsappChatModule>().onAppWillClose());
  }

 private:
  AppScene* _scene;
  QWidget* _inScope;
};

using BrowserDownload = LocalWhatsapp::BrowserDownload;

std::shared_ptr<LocalWhatsapp> localWhatsapp(const std::vector<SeedDialog>& seed,
                                             std::chrono::milliseconds pairAfter,
                                             BrowserDownload download = BrowserDownload::whole) {
  return std::make_shared<LocalWhatsapp>(seed, pairAfter, download);
}

// The app at `route` over the local run's modules with `whatsapp`, once it shows a `View`.
template <typename View>
std::pair<std::unique_ptr<AppScene>, View*> sceneShowing(const QString& scratch, const char* route,
                                                         const std::vector<SeedDialog>& seed,
                                                         std::shared_ptr<LocalWhatsapp> whatsapp) {
  auto scene = std::make_unique<AppScene>(scratch, route,
                                          localRunModules(seed, std::nullopt, std::move(whatsapp)));
  View* view = nullptr;
  waitFor([&] { return (view = scene->findChild<View*>()) != nullptr; });
  return {std::move(scene), view};
}

// The quick setup with its WhatsApp entry open, once `shown` holds for its sign-in view.
std::unique_ptr<QWidget> quickSetupWhatsapp(
    const QString& scratch, std::chrono::milliseconds pairAfter, BrowserDownload download,
    const std::function<bool(whatsapp::WhatsappLoginView&)>& shown) {
  const auto seed = loadSeed(defaultSeedPath());
  auto [scene, setup] = sceneShowing<inbox::QuickSetupView>(
      scratch, core::routing::kQuickSetupRoute, seed, localWhatsapp(seed, pairAfter, download));
  setup->headers().at(1)->setChecked(true);
  waitFor([&] {
    auto* login = scene->findChild<whatsapp::WhatsappLoginView*>();
    return login && shown(*login);
  });
  return std::make_unique<BrowserClosingScene>(std::move(scene), setup);
}

// Signed in: the account without "Logout".
const ScreenRegistration whatsappQuickSetup("quick_setup_whatsapp", [](const QString& scratch) {
  return quickSetupWhatsapp(
      scratch, 0ms, BrowserDownload::whole,
      [](whatsapp::WhatsappLoginView& login) { return login.wm().account().has_value(); });
});

// Before the page pairs: its QR code.
const ScreenRegistration qr("whatsapp_signin_qr", [](const QString& scratch) {
  return quickSetupWhatsapp(scratch, 1h, BrowserDownload::whole,
                            [](whatsapp::WhatsappLoginView& login) {
                              return login.page()->findChild<core::ui::QrCodeView*>() != nullptr;
                            });
});

// The browser's transfer held at half its bytes.
const ScreenRegistration download("whatsapp_signin_download", [](const QString& scratch) {
  return quickSetupWhatsapp(scratch, 1h, BrowserDownload::heldHalfway,
                            [](whatsapp::WhatsappLoginView& login) {
                              auto* bar = login.page()->findChild<QProgressBar*>();
                              return bar && bar->value() >= 0.4 * bar->maximum();
                            });
});

// The settings modal's WhatsApp page once the page paired itself: the account and "Logout".
const ScreenRegistration account("whatsapp_signin_account", [](const QString& scratch) {
  const auto seed = loadSeed(defaultSeedPath());
  auto [scene, settings] = sceneShowing<inbox::SettingsView>(scratch, core::routing::kSettingsRoute,
                                                             seed, localWhatsapp(seed, 0ms));
  settings->wm().selectModulesSettings(core::MessengerId::whatsapp);
  waitFor([&] {
    auto* login = scene->findChild<whatsapp::WhatsappLoginView*>();
    return login && login->wm().account().has_value();
  });
  return std::make_unique<BrowserClosingScene>(std::move(scene), settings);
});

// The chats page while WhatsApp still starts (its browser's transfer held half-way): the other
// messengers' chats under the first-load bar part-way.
const ScreenRegistration firstLoad("whatsapp_first_load", [](const QString& scratch) {
  const auto seed = loadSeed(defaultSeedPath());
  auto [scene, chats] =
      sceneShowing<inbox::ChatsView>(scratch, core::routing::kChatsRoute, seed,
                                     localWhatsapp(seed, 0ms, BrowserDownload::heldHalfway));
  waitFor([&] {
    const double progress = chats->state().waLoading().progress().value();
    return progress > 0.0 && progress < 1.0 && !chats->state().chats().filteredChats().empty();
  });
  return std::make_unique<BrowserClosingScene>(std::move(scene), chats);
});

// The chats page on the WhatsApp tab once the page paired itself and its chats were synced.
const ScreenRegistration inbox("whatsapp_inbox", [](const QString& scratch) {
  const auto seed = loadSeed(defaultSeedPath());
  auto [scene, chats] = sceneShowing<inbox::ChatsView>(scratch, core::routing::kChatsRoute, seed,
                                                       localWhatsapp(seed, 0ms));
  // The messenger's tab appears once its module is ready; selecting it before does nothing.
  const inbox::ChatsTabFilterMessenger whatsappTab{core::MessengerId::whatsapp};
  waitFor([&] { return chats->tabBar().itemOf(whatsappTab) != nullptr; });
  QCoro::waitFor(chats->state().splitInboxes().selectFilterTab(whatsappTab));
  const auto whatsappChats =
      std::ranges::count(seed, core::MessengerId::whatsapp, &SeedDialog::messenger);
  waitFor([&] {
    const auto& shown = chats->state().chats().filteredChats();
    return std::ranges::count_if(shown, [](const auto& dialog) {
             return dialog->messengerId() == core::MessengerId::whatsapp &&
                    dialog->lastMessagePreview() && dialog->lastMessagePreview()->hasSpanBuilder();
           }) == whatsappChats;
  });
  return std::make_unique<BrowserClosingScene>(std::move(scene), chats);
});

}  // namespace
}  // namespace lumra::testing
