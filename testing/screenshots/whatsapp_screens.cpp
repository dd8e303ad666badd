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
#include "inbox/chats/tab_bar/chats_tab_bar.h"
#include "screen_registry.h"
#include "screen_wait.h"
#include "testing/local_run/local_run_modules.h"
#include "whatsapp/module/whatsapp_chat_module.h"

namespace lumra::testing {
namespace {

using namespace std::chrono_literals;

// An app scene that closes the browser before it goes, as quitting the app does.
class BrowserClosingScene final : public QWidget {
 public:
  explicit BrowserClosingScene(std::unique_ptr<AppScene> scene) : _scene(scene.release()) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(_scene);
    resize(_scene->size());
  }
  ~BrowserClosingScene() override {
    auto& scope = app::root(_scene->findChild<inbox::ChatsView*>());
    QCoro::waitFor(
        scope.chatModulesAggregator->getModule<whatsapp::WhatsappChatModule>().onAppWillClose());
  }

 private:
  AppScene* _scene;
};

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
  return std::make_unique<BrowserClosingScene>(std::move(scene));
});

}  // namespace
}  // namespace lumra::testing
