// The chats page over the seeded chats of the local run: as it opens, and in focus mode.

#include "core/fire_and_forget.h"
#include "screen_registry.h"
#include "testing/chats_page_scene/chats_page_scene.h"

namespace lumra::testing {
namespace {

// The page opens on Important, empty on a first run: the scene shows "Individual" with the
// second chat open.
std::unique_ptr<QWidget> chatsPage(const QString& scratch, bool focusMode) {
  auto scene = std::make_unique<ChatsPageScene>(scratch, loadSeed(defaultSeedPath()));
  auto& view = scene->view();
  QTimer::singleShot(50, &view, [&view, focusMode] {
    core::fireAndForget(view.state().splitInboxes().selectFilterTab(inbox::ChatsTabFilterPersonal{}),
                        "selecting the Individual tab");
    QTimer::singleShot(100, &view, [&view, focusMode] {
      view.state().focusing().focusIndex(1);
      if (focusMode) view.state().focusMode().toggleFocusMode();
    });
  });
  return scene;
}

const ScreenRegistration page("chats_page",
                              [](const QString& scratch) { return chatsPage(scratch, false); });
const ScreenRegistration focusMode("chats_page_focus_mode",
                                   [](const QString& scratch) { return chatsPage(scratch, true); });

}  // namespace
}  // namespace lumra::testing
