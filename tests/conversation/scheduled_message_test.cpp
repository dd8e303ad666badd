/*
 * Drives the scheduled-message bubble, the list that holds such bubbles and the pending chat page
 * over a fake messenger. A test puts entities under one dialog id, builds a widget on the
 * fixture's services, acts through the menu, a button or the command opened in the palette, and
 * then reads the dialog's list back. Changes reach that list and the analytics after the click
 * returns, so the tests poll for them instead of checking at once. One test puts a repository on
 * the fixture's SQLite database in place of the fake list, to follow a chosen type into stored
 * rows.
 */
#include "conversation/scheduled_message/scheduled_message.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>

#include "conversation/chat/pending_chat_page.h"
#include "conversation/messages/message_text.h"
#include "conversation/scheduled_message/message_editable_content.h"
#include "conversation/scheduled_message/scheduled_message_time_widget.h"
#include "conversation/scheduled_message/scheduled_messages_view.h"
#include "conversation/text_fields/message_input_widget.h"
#include "core/dialogs/last_message_preview.h"
#include "core/ids/temporary_object_id.h"
#include "core/ids/unified_object_id_mapper.h"
#include "core/ui/button.h"
#include "core/ui/context_menu.h"
#include "features/send_later/local_send_later_repository.h"
#include "inbox/command_bar/commands/send_later_commands.h"
#include "platform/launch_agents/launchctl_launch_agents.h"
#include "platform/process/refusing_process_runner.h"
#include "row_services_fixture.h"

namespace lumra::conversation {
namespace {

using core::SendLaterMessageStatus;
using core::SendLaterMessageType;
using testing::waitUntil;

// `dialog` is initialised from `fixture`, which works because base classes are constructed before
// the members of the derived class.
class ScheduledMessageTest : public ::testing::Test, public testing::RowServicesFixture {
 protected:
  // The send date is fixed, so tests can expect the exact text "Mar 5 at 3:07 PM" and can rebuild
  // an equal date by calling this again.
  core::SendLaterMessageEntity message(const QString& native, QString text,
                                       SendLaterMessageStatus status = SendLaterMessageStatus::pending,
                                       SendLaterMessageType type = SendLaterMessageType::regardless) {
    return {.messageId = fixture.imessage->id(native),
            .dialogId = dialog,
            .messageText = std::move(text),
            .sendDate = QDateTime(QDate(2027, 3, 5), QTime(15, 7)),
            .status = status,
            .type = type};
  }
  // Puts `messages` in the dialog's scheduled list.
  void schedule(std::vector<core::SendLaterMessageEntity> messages) {
    // The tests count on a second call replacing the earlier list: after two calls with two
    // messages, a view is expected to hold two bubbles, not four.
    fixture.imessage->sendLater()->sendLaterMessages().addById(dialog, std::move(messages));
  }
  // A dialog without an entry reads as an empty list, so a wait for `empty()` needs no extra
  // check. `at(0)` on the result throws once the last message is gone.
  std::vector<core::SendLaterMessageEntity> scheduled() {
    return fixture.imessage->sendLater()->sendLaterMessages().value(dialog).value_or(
        std::vector<core::SendLaterMessageEntity>{});
  }
  // Makes `entity` the dialog's one scheduled message, so a second call drops the first bubble's
  // message from the list. The entity is copied into the list before it is moved into the widget.
  // The fixed size gives the children room to be clicked.
  std::unique_ptr<ScheduledMessage> bubble(core::SendLaterMessageEntity entity) {
    schedule({entity});
    auto widget = std::make_unique<ScheduledMessage>(fixture.services(), std::move(entity));
    widget->resize(800, 120);
    return widget;
  }
  // Keeps the menu's own order, so comparing with an expected list checks the order as well.
  static QStringList menuLabels(ScheduledMessage& bubble) {
    QStringList labels;
    for (const auto& item : bubble.contextMenu().items()) labels << item.label;
    return labels;
  }
  // Runs the first item with this label, as a click on it would. `FAIL()` leaves this helper, not
  // the test that called it, so the test goes on after a missing label with the failure recorded.
  static void choose(ScheduledMessage& bubble, const QString& label) {
    for (const auto& item : bubble.contextMenu().items())
      if (item.label == label) return item.onSelected();
    FAIL() << "no " << label.toStdString();
  }

  // The test with the real store makes its chat from the same native id, "chat", so that messages
  // under this id belong to that chat.
  const core::UnifiedObjectId dialog = fixture.imessage->id("chat");
};

// The text says when the message goes out while it is pending and gives way to a failure note
// afterwards. A failed message keeps its type, but the "(if no reply)" suffix is gone with the
// time.
TEST_F(ScheduledMessageTest, ShowsWhenItGoesOutOrThatItFailedAndOffersEditOnlyBeforeFailing) {
  const struct {
    SendLaterMessageStatus status;
    SendLaterMessageType type;
    QString mark;
    QStringList menu;
  } cases[] = {
      {SendLaterMessageStatus::pending, SendLaterMessageType::regardless,
       "Scheduled for Mar 5 at 3:07 PM", {"Edit", "Delete", "Send Now"}},
      {SendLaterMessageStatus::pending, SendLaterMessageType::ifNoReply,
       "Scheduled for Mar 5 at 3:07 PM (if no reply)", {"Edit", "Delete", "Send Now"}},
      {SendLaterMessageStatus::failed, SendLaterMessageType::ifNoReply, "Failed to send",
       {"Delete", "Send Now"}},
  };
  for (const auto& c : cases) {
    auto shown = bubble(message("m", "hello", c.status, c.type));
    // Null for a failed message, which has the failure widget in place of the button.
    auto* time = shown->timeButton();
    auto* failed = shown->findChild<ScheduledMessageFailedWidget*>();
    EXPECT_EQ(time ? time->text() : failed->text(), c.mark);
    // Holds when exactly one of the two widgets exists: a missing time must come with a failure
    // note, and a present one without it.
    EXPECT_EQ(time == nullptr, failed != nullptr);
    EXPECT_EQ(menuLabels(*shown), c.menu) << c.mark.toStdString();
    EXPECT_EQ(shown->content().text()->messageText(), "hello");
  }
}

// Editing swaps the text for an input and brings up the save button, which compares the trimmed
// input with the stored text. Saving must change the text and leave the send date alone.
TEST_F(ScheduledMessageTest, SaveWaitsForAChangedTrimmedTextAndStoresItTrimmed) {
  auto shown = bubble(message("m", "hello"));
  shown->show();
  EXPECT_FALSE(shown->saveButton());
  choose(*shown, "Edit");
  ASSERT_TRUE(shown->saveButton());
  // While the text is being edited the menu is off, so the message cannot be deleted or sent from
  // under the editor.
  EXPECT_FALSE(shown->contextMenu().isMenuEnabled());
  auto& editor = shown->content().input()->editor();
  EXPECT_EQ(editor.toPlainText(), "hello");
  // "  hello " trims to the stored "hello" and so counts as unchanged, while "  hi  " trims to
  // "hi" and can be saved. The savable case must stay last, because the click after the loop saves
  // whatever the editor holds then.
  const struct {
    QString typed;
    bool canSave;
  } cases[] = {{"", false}, {"   ", false}, {"  hello ", false}, {"hello", false}, {"  hi  ", true}};
  for (const auto& c : cases) {
    editor.setPlainText(c.typed);
    EXPECT_EQ(shown->saveButton()->isEnabled(), c.canSave) << c.typed.toStdString();
  }
  QTest::mouseClick(shown->saveButton(), Qt::LeftButton);
  // The bubble leaves editing at once, but the new text reaches the list later, hence the wait
  // below for "hi".
  EXPECT_FALSE(shown->wm().isEditing().value());
  EXPECT_TRUE(shown->contextMenu().isMenuEnabled());
  waitUntil([&] { return scheduled().at(0).messageText == "hi"; });
  // A fresh entity is built just for its fixed date; its id and empty text play no part.
  EXPECT_EQ(scheduled().at(0).sendDate, message("m", "").sendDate);
  fixture.analytics.waitForEvents(1);
  EXPECT_EQ(fixture.analytics.events(),
            std::vector<std::string>{"send_later_message_content_edited_event"});
}

// Opens the palette twice: first it is closed with nothing chosen, then the type and a date are
// set. The list may change in the second round alone, yet both rounds record an event.
TEST_F(ScheduledMessageTest, TheTimeOpensThePaletteOnTheCurrentTypeAndOnlyAChosenDateChangesIt) {
  auto shown = bubble(message("m", "hello", SendLaterMessageStatus::pending,
                              SendLaterMessageType::ifNoReply));
  shown->show();
  const auto before = scheduled();
  QTest::mouseClick(shown->timeButton(), Qt::LeftButton);
  // The palette opens some time after the click, so the command is polled for before it is cast.
  waitUntil([&] { return fixture.openedCommand != nullptr; });
  auto* command = dynamic_cast<inbox::ReSelectSendLaterTimeCommand*>(fixture.openedCommand);
  ASSERT_TRUE(command);
  EXPECT_EQ(command->dateInputParam->prompt(), "Change Send Message Time");
  // The preselected type must come from the message, here "if no reply", so that picking just a
  // new date does not silently change the condition.
  EXPECT_EQ(std::dynamic_pointer_cast<const inbox::SendLaterTypeSuggestion>(
                command->sendLaterTypeParam->defaultSuggestion())
                ->type,
            SendLaterMessageType::ifNoReply);
  fixture.closePalette();
  // The event marks the end of the cancelled edit. Comparing the list before it arrived could pass
  // while a change was still on its way.
  fixture.analytics.waitForEvents(1);
  EXPECT_EQ(scheduled(), before);

  QTest::mouseClick(shown->timeButton(), Qt::LeftButton);
  waitUntil([&] { return fixture.openedCommand != nullptr; });
  command = dynamic_cast<inbox::ReSelectSendLaterTimeCommand*>(fixture.openedCommand);
  const QDateTime later(QDate(2027, 4, 1), QTime(9, 30));
  // Accepts the type as preselected. The date that follows is the last input, and the list changes
  // without the palette being closed.
  command->setInputParam(command->sendLaterTypeParam->defaultSuggestion());
  command->setInputParam(std::make_shared<inbox::DateSuggestion>("Later", later, false, later));
  waitUntil([&] { return scheduled().at(0).sendDate == later; });
  EXPECT_EQ(scheduled().at(0).messageText, "hello");
  fixture.closePalette();
  // The first of the two events is from the round that was cancelled, so the count follows the
  // closed palettes and not the stored changes.
  fixture.analytics.waitForEvents(2);
  EXPECT_EQ(fixture.analytics.events(),
            (std::vector<std::string>{"send_later_message_time_edited_event",
                                      "send_later_message_time_edited_event"}));
}

// From the bubble's time button through the palette's completion into the app's own store:
// "if no reply" counts from the chat's last message at that moment, "regardless" drops it.
TEST_F(ScheduledMessageTest, ATypeChosenInTheTimeEditorIsStoredWithItsCondition) {
  core::UnifiedObjectIdMapper::registerKind<core::TemporaryObjectId>();
  platform::RefusingProcessRunner noPrograms;
  platform::LaunchctlLaunchAgents agents(noPrograms, std::nullopt, "launchctl");
  // Nothing is emitted on this stream during the test. Like `agents` and `noPrograms`, it is
  // declared before `store` and is therefore destroyed after it.
  core::EventStream<std::monostate> noFileChanges;
  features::LocalSendLaterSqliteDs rows(fixture.database.db());
  // The row is written through a separate data source before `init()`, so the store has to find it
  // in the database. It starts as "regardless" without a condition, which makes the first step
  // below a real change.
  testing::await(
      rows.createSendLaterMessage({dialog, "hello", QDateTime(QDate(2027, 3, 5), QTime(15, 7)),
                                   SendLaterMessageType::regardless, std::nullopt}));
  features::LocalSendLaterRepository store(
      std::make_unique<features::LocalSendLaterSqliteDs>(fixture.database.db()), noFileChanges,
      agents);
  testing::await(store.init());
  fixture.imessage->sharedSendLater = &store;
  auto chat = fixture.imessage->makeDialog("chat", "Ann");
  chat->setLastMessagePreview(std::make_shared<core::LastMessagePreview>(
      fixture.imessage->id("last-seen"), QDateTime::currentDateTime(), "see you"));
  fixture.imessage->dialogs()->setDialogs({chat});
  // The condition is taken from the chat's last message, so the dialogs must have reached the
  // aggregator before the palette is used.
  waitUntil([&] { return !fixture.aggregator->dialogs().value()->empty(); });
  // Reads the store anew at each call. `front()` relies on the one row created above still being
  // there; the steps change it and never delete it.
  const auto stored = [&] { return store.sendLaterMessages().value(dialog)->front(); };

  const QDateTime later(QDate(2027, 4, 1), QTime(9, 30));
  // The order matters: the first step sets a condition and the second must clear it. Swapped, the
  // first step would find its type already stored, and its wait would end before anything had
  // happened.
  const struct {
    SendLaterMessageType type;
    std::optional<core::UnifiedObjectId> condition;
  } steps[] = {{SendLaterMessageType::ifNoReply, fixture.imessage->id("last-seen")},
               {SendLaterMessageType::regardless, std::nullopt}};
  for (const auto& step : steps) {
    // A new bubble takes the entity as stored now, so the second round starts from "if no reply".
    ScheduledMessage shown(fixture.services(), stored());
    shown.resize(800, 120);
    shown.show();
    QTest::mouseClick(shown.timeButton(), Qt::LeftButton);
    waitUntil([&] { return fixture.openedCommand != nullptr; });
    auto* command = dynamic_cast<inbox::ReSelectSendLaterTimeCommand*>(fixture.openedCommand);
    ASSERT_TRUE(command);
    command->setInputParam(std::make_shared<inbox::SendLaterTypeSuggestion>(step.type));
    command->setInputParam(std::make_shared<inbox::DateSuggestion>("Later", later, false, later));
    // Waits on the type because it differs in both rounds. The date already equals `later` after
    // the first round, so a wait on it would end at once in the second.
    waitUntil([&] { return stored().type == step.type; });
    EXPECT_EQ(stored().sendIfNewerThanMessageId, step.condition);
    EXPECT_EQ(stored().sendDate, later);
    EXPECT_EQ(stored().messageText, "hello");
    fixture.closePalette();
  }
  // The editor's tasks end once they have recorded the closed palettes.
  fixture.analytics.waitForEvents(2);
  // `store` is a local and is destroyed before the fixture, which must not keep a pointer to it.
  fixture.imessage->sharedSendLater = nullptr;
}

// Both actions take the message off the list, and sending must also leave something in the fake
// dialogs' `sent`.
TEST_F(ScheduledMessageTest, DeleteRemovesTheMessageAndSendNowSendsItsText) {
  auto first = bubble(message("a", "first"));
  // Built without `bubble()`, which would replace the list with this message alone. The call below
  // then schedules both together.
  auto second = std::make_unique<ScheduledMessage>(fixture.services(), message("b", "second"));
  schedule({first->wm().sendLaterMessage(), second->wm().sendLaterMessage()});
  choose(*first, "Delete");
  waitUntil([&] { return scheduled().size() == 1; });
  choose(*second, "Send Now");
  waitUntil([&] { return scheduled().empty() && !fixture.imessage->dialogs()->sent.empty(); });
  fixture.analytics.waitForEvents(2);
  auto events = fixture.analytics.events();
  // Deleting and sending finish independently and may record in either order; sorted, "deleted"
  // comes before "sent_now".
  std::sort(events.begin(), events.end());
  EXPECT_EQ(events, (std::vector<std::string>{"send_later_message_deleted_event",
                                              "send_later_message_sent_now_event"}));
}

// Bubbles follow their message and not their position. The new list swaps the two messages and
// changes the text of "b", so the bubble of "a" must move from place 0 to place 1 and "b" must get
// a new one.
TEST_F(ScheduledMessageTest, AListKeepsTheBubbleOfAnUnchangedMessageAndRenewsAChangedOne) {
  schedule({message("a", "first"), message("b", "second")});
  ScheduledMessagesView view(fixture.services(), *fixture.aggregator->getSendLaterMessagesForDialog(dialog));
  ASSERT_EQ(view.bubbles().size(), 2u);
  auto* kept = view.bubbles()[0];
  auto* replaced = view.bubbles()[1];
  // Being edited is state of the bubble that the list knows nothing of. If the view rebuilt the
  // bubble of "a", the edit would be lost and the check below would fail.
  kept->wm().onEditPressed();
  schedule({message("b", "second, changed"), message("a", "first")});
  ASSERT_EQ(view.bubbles().size(), 2u);
  EXPECT_EQ(view.bubbles()[1], kept);
  EXPECT_TRUE(kept->wm().isEditing().value());
  EXPECT_NE(view.bubbles()[0], replaced);
  EXPECT_EQ(view.bubbles()[0]->wm().sendLaterMessage().messageText, "second, changed");
}

// The list exists just while the toggle is on: it starts off, the first toggle creates it in the
// order of the messages, and the second removes it.
TEST_F(ScheduledMessageTest, APendingChatPageShowsTheScheduledMessagesWhileTheToggleIsOn) {
  schedule({message("a", "first"), message("b", "second")});
  SendLaterMessagesVisibilityState visibility;
  PendingChatPage page(fixture.services(), dialog, &visibility);
  EXPECT_FALSE(page.scheduledMessages());
  visibility.toggle();
  ASSERT_TRUE(page.scheduledMessages());
  QStringList texts;
  for (auto* shown : page.scheduledMessages()->bubbles())
    texts << shown->wm().sendLaterMessage().messageText;
  EXPECT_EQ(texts, (QStringList{"first", "second"}));
  visibility.toggle();
  EXPECT_FALSE(page.scheduledMessages());
  // Without a visibility state the page shows no list, even though the dialog still has two
  // messages.
  PendingChatPage alone(fixture.services(), dialog, nullptr);
  EXPECT_FALSE(alone.scheduledMessages());
}

}  // namespace
}  // namespace lumra::conversation
