// The chats page on its iMessage tab over the local run's fixture Messages database: the
// lifelike chats named from the address book, with their previews and unread counts.

#include <QCoroTask>
#include <QDir>
#include <QStandardPaths>
#include <algorithm>

#include "app/root_dependency.h"
#include "app_scene.h"
#include "core/chat_module/imessage_setup.h"
#include "core/routing/app_routes.h"
#include "features/participants/personal_dialog_info.h"
#include "inbox/chats/chats_tab_filter.h"
#include "inbox/chats/chats_view.h"
#include "inbox/chats/chats_view_state.h"
#include "inbox/chats/tab_bar/chats_tab_bar.h"
#include "screen_registry.h"
#include "screen_wait.h"
#include "testing/messages_fixture/lifelike_chats.h"

namespace lumra::testing {
namespace {

std::unique_ptr<QWidget> imessageTab(const QString& scratch) {
  // The address book lies in the support folder of the scene's data home.
  qputenv("XDG_DATA_HOME", (scratch + "/data").toUtf8());
  QDir().mkpath(scratch + "/Library/Messages");
  {
    MessagesFixture messages((scratch + "/Library/Messages/chat.db").toStdString());
    addLocalRunChats(messages, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                                   "/address_book.json");
  }
  auto scene = std::make_unique<AppScene>(scratch, core::routing::kChatsRoute);
  // The chats page stands once the signed-in scope does.
  inbox::ChatsView* chats = nullptr;
  waitFor([&] { return (chats = scene->findChild<inbox::ChatsView*>()) != nullptr; },
          "the chats page");
  // What the quick setup does: grant the Messages folder and let the module start.
  auto& modules = *app::root(chats).chatModulesAggregator;
  auto& setup = modules.getModule<core::IMessageSetup>();
  QCoro::waitFor(setup.requestMessagesDbPathAccess());
  setup.markModuleAsReadyToInit();

  const inbox::ChatsTabFilterMessenger tab{core::MessengerId::imessage};
  waitFor([&] { return chats->tabBar().itemOf(tab) != nullptr; }, "the iMessage tab");
  QCoro::waitFor(chats->state().splitInboxes().selectFilterTab(tab));
  // The rows listed, named by their people and previewed. The list keeps the rows it first
  // showed until it is scrolled: at least the first page of ten chats, more when the sync had
  // published more by the time the tab was selected.
  waitFor(
      [&] {
        const auto& listed = chats->state().chats().filteredChats();
        return listed.size() >= 10 &&
               std::all_of(listed.begin(), listed.end(), [](const auto& dialog) {
                 return dialog->lastMessagePreview() &&
                        dialog->lastMessagePreview()->hasSpanBuilder() &&
                        (dialog->isGroup() ||
                         dynamic_cast<features::PersonalDialogInfo*>(dialog->primaryInfo().get()));
               });
      },
      "the listed chats named and previewed");
  return scene;
}

const ScreenRegistration chatsPageIMessage("chats_page_imessage", imessageTab);

}  // namespace
}  // namespace lumra::testing
