// The chat page of the local run's chats: a chat with scheduled messages and its person, a
// group with its members, and files dragged over a Telegram chat.

#include <QApplication>
#include <QCoroTask>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>

#include "conversation/chat/chat_view.h"
#include "screen_registry.h"
#include "screen_wait.h"
#include "testing/chats_page_scene/chats_page_scene.h"

namespace lumra::testing {
namespace {

// The scene on `tab` with the chat titled `title` open; then `andThen` on its chat page.
std::unique_ptr<QWidget> chatPage(const QString& scratch, inbox::ChatsTabFilter tab,
                                  QString title,
                                  std::function<void(conversation::ChatView&)> andThen = {}) {
  auto scene = std::make_unique<ChatsPageScene>(scratch, loadSeed(defaultSeedPath()));
  auto& view = scene->view();
  // The chats load once the page is shown.
  scene->show();
  QCoro::waitFor(view.state().splitInboxes().selectFilterTab(tab));
  waitFor([&] { return scene->modulesStarted(); });
  int index = -1;
  waitFor([&] {
    const auto& chats = view.state().chats().filteredChats();
    for (std::size_t i = 0; i < chats.size() && index < 0; ++i) {
      const auto& info = chats[i]->primaryInfo();
      if (info && info->title() == title) index = static_cast<int>(i);
    }
    return index >= 0;
  });
  view.state().focusing().focusIndex(index);
  conversation::ChatView* page = nullptr;
  waitFor([&] { return (page = dynamic_cast<conversation::ChatView*>(view.chatPane())); });
  if (andThen) andThen(*page);
  return scene;
}

const ScreenRegistration chat("chat_page", [](const QString& scratch) {
  return chatPage(scratch, inbox::ChatsTabFilterPersonal{}, "Nora Nilsen");
});

const ScreenRegistration scheduled("chat_page_scheduled", [](const QString& scratch) {
  return chatPage(scratch, inbox::ChatsTabFilterPersonal{}, "Nora Nilsen",
                  [](conversation::ChatView& page) { page.wm().toggleShowSendLaterMessages(); });
});

const ScreenRegistration members("chat_page_members", [](const QString& scratch) {
  return chatPage(scratch, inbox::ChatsTabFilterGroups{}, "Marketing sync");
});

const ScreenRegistration drop("chat_page_drop", [](const QString& scratch) {
  return chatPage(scratch, inbox::ChatsTabFilterPersonal{}, "Hana Haddad",
                  [](conversation::ChatView& page) {
                    auto* mime = new QMimeData;
                    mime->setParent(&page);
                    mime->setUrls({QUrl::fromLocalFile("/tmp/photo.jpg")});
                    auto& target = page.chatWidget();
                    QDragEnterEvent enter(target.rect().center(), Qt::CopyAction, mime,
                                          Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(&target, &enter);
                  });
});

}  // namespace
}  // namespace lumra::testing
