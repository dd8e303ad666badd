// The chats page over the seeded chats of the local run: as it opens, and in focus mode.

#include <QApplication>
#include <QCoroTask>
#include <QDragEnterEvent>
#include <QLabel>

#include "inbox/chats/tile/draggable_dialog_tile.h"
#include "screen_registry.h"
#include "screen_wait.h"
#include "testing/chats_page_scene/chats_page_scene.h"

namespace lumra::testing {
namespace {

// The scene shown, its modules started and their people named.
std::unique_ptr<ChatsPageScene> startedScene(const QString& scratch) {
  auto scene = std::make_unique<ChatsPageScene>(scratch, loadSeed(defaultSeedPath()));
  // The chats load once the page is shown.
  scene->show();
  waitFor([&] { return scene->modulesStarted(); });
  return scene;
}

// The page opens on Important, empty on a first run: the scene shows "Individual" with the
// second chat open.
std::unique_ptr<QWidget> chatsPage(const QString& scratch, bool focusMode) {
  auto scene = startedScene(scratch);
  auto& view = scene->view();
  QCoro::waitFor(view.state().splitInboxes().selectFilterTab(inbox::ChatsTabFilterPersonal{}));
  waitFor([&] { return view.state().chats().filteredChats().size() > 1; });
  view.state().focusing().focusIndex(1);
  if (focusMode) view.state().focusMode().toggleFocusMode();
  return scene;
}

QCoro::Task<> addChat(features::SplitInboxesRepository& inboxes, features::SplitInboxModel inbox,
                      inbox::DialogPtr dialog) {
  auto adding = inboxes.addChatToSplitInbox(std::move(inbox), std::move(dialog));
  co_await std::move(adding);
}

// Two split inboxes holding some of the seeded chats, "Groups" selected; with `hover`, a group
// chat dragged over "Work", which the list then previews.
std::unique_ptr<QWidget> splitInboxTabs(const QString& scratch, bool hover) {
  auto scene = startedScene(scratch);
  auto& view = scene->view();
  auto& inboxes = scene->splitInboxes();
  const auto work = QCoro::waitFor(inboxes.createSplitInbox("Work"));
  const auto clients = QCoro::waitFor(inboxes.createSplitInbox("Clients"));
  const auto& dialogs = *scene->aggregator().dialogs().value();
  int n = 0;
  inbox::DialogPtr dragged;
  for (const auto& dialog : dialogs) {
    if (dialog->isGroup() && !dragged && n > 4) dragged = dialog;
    if (dialog->unreadCount().value_or(0) == 0 || n++ > 12) continue;
    QCoro::waitFor(addChat(inboxes, n % 3 ? work : clients, dialog));
  }
  // The seeding asked for many recounts inside one window; count once more now.
  view.state().splitInboxes().updateUnreadInSplitInboxCount(true);
  QCoro::waitFor(view.state().splitInboxes().selectFilterTab(inbox::ChatsTabFilterGroups{}));
  view.state().focusing().focusIndex(std::nullopt);
  if (!hover) return scene;
  auto* tab = view.tabBar().itemOf(inbox::ChatsTabFilterSplitInbox{work});
  auto* data = new inbox::DialogMimeData(dragged);
  const QPoint at = tab->rect().center();
  QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(tab, &enter);
  // What the pointer carries, as the drag shows it.
  auto* image = new QLabel(&view);
  image->setPixmap(inbox::DraggableDialogTile::dragImage(
      view.tile(), *dragged, inbox::DialogTileOptions{.selected = true}));
  image->adjustSize();
  image->move(tab->mapTo(&view, at) + QPoint(4, 8));
  image->setWindowOpacity(0.9);
  image->show();
  data->setParent(image);
  return scene;
}

const ScreenRegistration tabs("chats_split_inbox_tabs", [](const QString& scratch) {
  return splitInboxTabs(scratch, false);
});
const ScreenRegistration dragHover("chats_split_inbox_drag_hover", [](const QString& scratch) {
  return splitInboxTabs(scratch, true);
});

const ScreenRegistration page("chats_page",
                              [](const QString& scratch) { return chatsPage(scratch, false); });
const ScreenRegistration focusMode("chats_page_focus_mode",
                                   [](const QString& scratch) { return chatsPage(scratch, true); });

}  // namespace
}  // namespace lumra::testing
