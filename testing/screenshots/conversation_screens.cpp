// The chat page of the local run's chats: a chat with scheduled messages and its person, a
// group with its members, and files dragged over a Telegram chat.

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>

#include "conversation/chat/chat_view.h"
#include "core/fire_and_forget.h"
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
  waitFor([&] { return scene->synced(); });
  auto& view = scene->view();
  QTimer::singleShot(50, &view, [&view, tab, title, andThen] {
    core::fireAndForget(view.state().splitInboxes().selectFilterTab(tab), "selecting a tab");
    QTimer::singleShot(100, &view, [&view, title, andThen] {
      const auto& chats = view.state().chats().filteredChats();
      for (std::size_t i = 0; i < chats.size(); ++i) {
        const auto& info = chats[i]->primaryInfo();
        if (info && info->title() == title) view.state().focusing().focusIndex(static_cast<int>(i));
      }
      auto* page = static_cast<conversation::ChatView*>(view.chatPane());
      if (page && andThen) QTimer::singleShot(50, page, [page, andThen] { andThen(*page); });
    });
  });
  return scene;
}

const ScreenRegistration chat("chat_page", [](const QString& scratch) {
  return chatPage(scratch, inbox::ChatsTabFilterPersonal{}, "Nora Nilsen");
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
