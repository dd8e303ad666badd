// Scheduled messages as the chat views show them: pending, if no reply, failed and being
// edited, alone and in a chat page with its toggle on.

#include <QCoroTask>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "conversation/chat/chat_view.h"
#include "conversation/scheduled_message/message_editable_content.h"
#include "conversation/scheduled_message/scheduled_message.h"
#include "conversation/text_fields/message_input_widget.h"
#include "core/ids/temporary_object_id.h"
#include "core/ui/theme.h"
#include "screen_registry.h"
#include "screen_wait.h"
#include "testing/chats_page_scene/chats_page_scene.h"

namespace lumra::testing {
namespace {

using core::SendLaterMessageStatus;
using core::SendLaterMessageType;

// Bubbles over the services of a chats page scene that stays hidden.
class ScheduledMessagesScreen final : public QWidget {
 public:
  explicit ScheduledMessagesScreen(const QString& scratch)
      : _scene(std::make_unique<ChatsPageScene>(scratch, loadSeed(defaultSeedPath()), false)) {
    resize(760, 420);
    setAutoFillBackground(true);
    // `autoFillBackground` paints with the palette's Window colour, so it takes both settings to
    // give the screen the card colour that the bubbles lie on.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, core::ui::appTheme().colors.card);
    setPalette(palette);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(0);
    const QDateTime at(QDate(2026, 3, 5), QTime(15, 7));
    // Makes one bubble and returns it, so that the caller can go on working with it. `native`
    // becomes the message id and has to differ from call to call, while the chat id and the send
    // date are the same for all of them.
    const auto add = [&](QString native, QString text, SendLaterMessageStatus status,
                         SendLaterMessageType type) {
      auto* bubble = new conversation::ScheduledMessage(
          _scene->conversation(),
          core::SendLaterMessageEntity{.messageId = core::TemporaryObjectId(native),
                                       .dialogId = core::TemporaryObjectId("chat"),
                                       .messageText = std::move(text),
                                       .sendDate = at,
                                       .status = status,
                                       .type = type},
          this);
      column->addWidget(bubble);
      return bubble;
    };
    // The first two bubbles are both pending and differ in type, and the third differs from the
    // first in status, so each state can be compared with a neighbour.
    add("a", "Don't forget the tickets!", SendLaterMessageStatus::pending,
        SendLaterMessageType::regardless);
    add("b", "Did you get a chance to sign it?", SendLaterMessageStatus::pending,
        SendLaterMessageType::ifNoReply);
    add("c", "Sending the contract tonight", SendLaterMessageStatus::failed,
        SendLaterMessageType::regardless);
    // The pointer is kept because this bubble is switched to editing below.
    auto* editing = add("d", "Happy birthday!", SendLaterMessageStatus::pending,
                        SendLaterMessageType::regardless);
    column->addStretch(1);
    // Editing is started before the input is touched. The new text then goes into the editor only,
    // so the bubble is seen with a draft that differs from its stored "Happy birthday!".
    editing->wm().onEditPressed();
    editing->content().input()->editor().setPlainText("Happy birthday! 🎉 See you tonight");
  }
  // The bubbles work on the conversation inside `_scene`. As a member, `_scene` would be destroyed
  // before QWidget got to delete its children, so they are deleted here first.
  ~ScheduledMessagesScreen() override {
    for (auto* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
  }

 private:
  // Owned here for as long as the bubbles live, although it is never shown.
  std::unique_ptr<ChatsPageScene> _scene;
};

const ScreenRegistration scheduledMessages("scheduled_messages", [](const QString& scratch) {
  return std::make_unique<ScheduledMessagesScreen>(scratch);
});

}  // namespace
}  // namespace lumra::testing
