// The compose editor in the right pane of the local run's chats: two people chosen as chips, a
// third name typed with its suggestions open under the field; and the group-name dialog that a
// send to two WhatsApp people opens, after a blank name was refused.

#include <QCoroTask>
#include <QTest>

#include "conversation/compose_new_chat/compose_new_chat_view.h"
#include "conversation/compose_new_chat/group_name_dialog.h"
#include "conversation/text_fields/input_buttons.h"
#include "conversation/text_fields/new_message_input_widget.h"
#include "core/ui/button.h"
#include "screen_registry.h"
#include "screen_wait.h"
#include "testing/chats_page_scene/chats_page_scene.h"

namespace lumra::testing {
namespace {

using conversation::ComposeNewChatView;
using conversation::KnownParticipantSuggestion;

// The scene with a new compose chat selected; then `andThen` on its editor.
std::unique_ptr<QWidget> composeEditor(const QString& scratch,
                                       std::function<void(ChatsPageScene&, ComposeNewChatView&)> andThen) {
  auto scene = std::make_unique<ChatsPageScene>(scratch, loadSeed(defaultSeedPath()));
  auto& view = scene->view();
  scene->show();
  waitFor([&] { return scene->modulesStarted(); });
  QCoro::waitFor(view.state().compose().createComposeChat({}));
  ComposeNewChatView* editor = nullptr;
  waitFor([&] { return (editor = dynamic_cast<ComposeNewChatView*>(view.composeView())); });
  waitFor([&] { return !editor->wm().ignoresKeys(); });
  andThen(*scene, *editor);
  return scene;
}

// The first `count` people of the directory with an account of `messenger`, by that account.
std::vector<conversation::ParticipantSuggestion> peopleOf(ChatsPageScene& scene,
                                                          core::MessengerId messenger,
                                                          std::size_t count) {
  std::vector<conversation::ParticipantSuggestion> found;
  for (const auto& person : scene.people().participants().values()) {
    for (const auto& account : person.messengerParticipantIds) {
      if (account.messengerId() != messenger || found.size() == count) continue;
      found.emplace_back(KnownParticipantSuggestion{person.id, account});
      break;
    }
  }
  return found;
}

const ScreenRegistration editor("compose_new_chat", [](const QString& scratch) {
  return composeEditor(scratch, [](ChatsPageScene& scene, ComposeNewChatView& editor) {
    editor.wm().onSelectedParticipantChanged(peopleOf(scene, core::MessengerId::telegram, 2));
    editor.input().editor().setPlainText("Lunch on Friday? I booked a table for three at noon.");
    auto& text = editor.recipients().text();
    text.setFocus();
    QTest::keyClicks(&text, "a");
    waitFor([&] { return editor.recipients().popoverOpen(); });
    QTest::keyClick(&text, Qt::Key_Down);
    QTest::keyClick(&text, Qt::Key_Down);
  });
});

const ScreenRegistration groupName("compose_group_name", [](const QString& scratch) {
  return composeEditor(scratch, [](ChatsPageScene& scene, ComposeNewChatView& editor) {
    editor.wm().onSelectedParticipantChanged(peopleOf(scene, core::MessengerId::whatsapp, 2));
    editor.input().editor().setPlainText("Who is in for the hike on Sunday?");
    QTest::mouseClick(&editor.sendButton(), Qt::LeftButton);
    conversation::GroupNameDialog* dialog = nullptr;
    waitFor([&] { return (dialog = scene.findChild<conversation::GroupNameDialog*>()); });
    dialog->submit();
  });
});

}  // namespace
}  // namespace lumra::testing
