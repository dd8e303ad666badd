// The chat search over the seeded chats of the local run: the history of the empty field, and
// the results of a query with the first result focused.

#include <QCoroTask>

#include "screen_registry.h"
#include "screen_wait.h"
#include "testing/chats_page_scene/chats_page_scene.h"

namespace lumra::testing {
namespace {

QCoro::Task<> remember(features::LastSearchedChatsRepository& history,
                       std::vector<core::UnifiedObjectId> ids) {
  for (auto& id : ids) {
    auto storing = history.upsertLastSearchedChat(std::move(id));
    co_await std::move(storing);
  }
}

std::unique_ptr<QWidget> searchScreen(const QString& scratch, const QString& query) {
  auto scene = std::make_unique<ChatsPageScene>(scratch, loadSeed(defaultSeedPath()));
  // The chats load once the page is shown.
  scene->show();
  waitFor([&] { return scene->modulesStarted(); });
  auto& view = scene->view();
  QTimer::singleShot(50, &view, [scene = scene.get(), &view, query] {
    // Opened from the search earlier, the last one first in the list.
    const auto& dialogs = *scene->aggregator().dialogs().value();
    std::vector<core::UnifiedObjectId> opened;
    for (const std::size_t at : {14, 3, 40, 7, 1})
      if (at < dialogs.size()) opened.push_back(dialogs[at]->id());
    QCoro::waitFor(remember(scene->lastSearchedChats(), std::move(opened)));
    auto& search = view.state().search();
    if (!query.isEmpty()) {
      // Typed earlier and left with Esc: focusing the field searches at once, without the
      // typing's quiet period.
      search.focusSearch();
      search.text().set(query);
      search.exitFromSearch(false, false);
    }
    search.focusSearch();
    if (!query.isEmpty())
      QTimer::singleShot(150, &view, [&view] { view.state().focusing().focusNext(); });
  });
  return scene;
}

const ScreenRegistration history("search_history",
                                 [](const QString& scratch) { return searchScreen(scratch, {}); });
const ScreenRegistration results("search_results", [](const QString& scratch) {
  return searchScreen(scratch, QStringLiteral("keller"));
});

}  // namespace
}  // namespace lumra::testing
