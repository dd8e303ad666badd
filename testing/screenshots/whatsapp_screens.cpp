// The WhatsApp module as the local run shows it: the real module driving the headless Chromium
// against the fake web client playing the seed's WhatsApp chats. Render it in a network
// namespace with only loopback.

#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "app/root_dependency.h"
#include "app_scene.h"
#include "core/routing/app_routes.h"
#include "inbox/chats/chats_view.h"
#include "inbox/chats/chats_view_state.h"
#include "core/ui/qr_code_view.h"
#include "inbox/chats/tab_bar/chats_tab_bar.h"
#include "inbox/quick_setup/permission_card.h"
#include "inbox/quick_setup/quick_setup_view.h"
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

// The quick setup with its WhatsApp entry open, once `shown` holds for its sign-in view.
std::unique_ptr<QWidget> quickSetupWhatsapp(const QString& scratch, std::chrono::milliseconds pairAfter,
                                            const std::function<bool(whatsapp::WhatsappLoginView&)>& shown) {
  const auto seed = loadSeed(defaultSeedPath());
  auto scene = std::make_unique<AppScene>(
      scratch, core::routing::kQuickSetupRoute,
      localRunModules(seed, std::nullopt, std::make_shared<LocalWhatsapp>(seed, pairAfter)));
  inbox::QuickSetupView* setup = nullptr;
  waitFor([&] { return (setup = scene->findChild<inbox::QuickSetupView*>()) != nullptr; });
  setup->headers().at(1)->setChecked(true);
  waitFor([&] {
    auto* login = scene->findChild<whatsapp::WhatsappLoginView*>();
    return login && shown(*login);
  });
  return std::make_unique<BrowserClosingScene>(std::move(scene), setup);
}

// Signed in: the account without "Logout".
const ScreenRegistration quickSetup("quick_setup_whatsapp", [](const QString& scratch) {
  return quickSetupWhatsapp(scratch, 0ms, [](whatsapp::WhatsappLoginView& login) {
    return login.wm().account().has_value();
  });
});

// Before the page pairs: its QR code.
const ScreenRegistration qr("whatsapp_signin_qr", [](const QString& scratch) {
  return quickSetupWhatsapp(scratch, 1h, [](whatsapp::WhatsappLoginView& login) {
    return login.page()->findChild<core::ui::QrCodeView*>() != nullptr;
  });
});

// The chats page on the WhatsApp tab once the page paired itself and its chats were synced.
const ScreenRegistration inbox("whatsapp_inbox", [](const QString& scratch) {
  const auto seed = loadSeed(defaultSeedPath());
  auto scene = std::make_unique<AppScene>(
      scratch, core::routing::kChatsRoute,
      localRunModules(seed, std::nullopt, std::make_shared<LocalWhatsapp>(seed, 0ms)));
  inbox::ChatsView* chats = nullptr;
  waitFor([&] { return (chats = scene->findChild<inbox::ChatsView*>()) != nullptr; });
  // The messenger's tab appears once its module is ready; selecting it before does nothing.
  const inbox::ChatsTabFilterMessenger whatsappTab{core::MessengerId::whatsapp};
  waitFor([&] { return chats->tabBar().itemOf(whatsappTab) != nullptr; });
  QCoro::waitFor(chats->state().splitInboxes().selectFilterTab(whatsappTab));
  const auto whatsappChats = std::ranges::count(seed, core::MessengerId::whatsapp, &SeedDialog::messenger);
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
