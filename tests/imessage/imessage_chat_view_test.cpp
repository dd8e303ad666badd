/*
 * Drives the chat view over a message state and the fixture database, mostly by the key presses
 * and mouse events a user would cause. A test usually writes its messages first and then calls
 * `show`, after which rows, toasts and sends appear through the event loop and are waited for.
 * Fakes record what was sent, marked read or stored, and the checks read it back. Rows are looked
 * up by a key made from the message's guid; messages added in order get M1, M2 and so on.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

#include "chat_view_fixture.h"
#include "conversation/input/floating_bottom_chat_button.h"
#include "conversation/messages/author/message_author_avatar.h"
#include "conversation/messages/author/message_author_title.h"
#include "conversation/messages/message_text.h"
#include "conversation/messages/unified_message_widget.h"
#include "conversation/messages/unified_sending_message_widget.h"
#include "conversation/text_fields/new_message_input_widget.h"
#include "core/ui/resilient_scroll_behavior.h"
#include "imessage/chat_view/imessage_chat_page.h"
#include "imessage/chat_view/imessage_message_widget.h"

namespace lumra::imessage {
namespace {

using namespace std::chrono_literals;

class IMessageChatViewTest : public ChatViewFixture {
 protected:
  // Two days back leaves room for rows a minute apart to stay in the past: even 150 of them span
  // just two and a half hours.
  const QDateTime start = QDateTime::currentDateTime().addDays(-2);

  // Texts count from 0 but guids from 1, so the row "message 39" is M40. The last one added is the
  // newest.
  void addMessages(int count) {
    messages().batch([&] {
      for (int i = 0; i < count; ++i) add(start.addSecs(i * 60), "message " + std::to_string(i));
    });
  }
  void pressEnter(Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&editor(), Qt::Key_Return, modifiers);
  }
  // Schedules a text in if-no-reply mode and answers what the store holds.
  core::SendLaterMessageEntity scheduleIfNoReply() {
    show();
    const QDateTime at = QDateTime::currentDateTime().addDays(1);
    conversation.appEvents.sendEvent(
        core::EnableSendLaterMessageMode(at, core::SendLaterMessageType::ifNoReply, dialogId()));
    // The mode has to be on before Enter is pressed; otherwise the text would go out at once
    // instead of being stored.
    testing::waitUntil([&] { return view->wm().sendLaterMode().has_value(); });
    type("ping");
    pressEnter();
    auto& holder = *conversation.aggregator->getSendLaterMessagesForDialog(dialogId());
    // The holder has no value until its messages are loaded, so null is ruled out before the list
    // is looked at.
    testing::waitUntil([&] { return holder.value() && !holder.value()->empty(); });
    return holder.value()->back();
  }
  // The whole requests, for tests that check the reply reference; `sentTexts` is enough where only
  // the words matter.
  std::vector<std::shared_ptr<const core::SendMessageDTO>>& sent() {
    return conversation.imessage->dialogs()->sent;
  }
};

TEST_F(IMessageChatViewTest, EnterSendsTheTrimmedTextAndOnBlankInputOnlyFocusesIt) {
  addMessages(1);
  show();
  view->list()->setFocus();
  editor().setPlainText("   ");
  // Enter is pressed on the list here and on the input below. The first press only moves the
  // focus, the second finds nothing but blanks; neither may send.
  QTest::keyClick(view->list(), Qt::Key_Return);
  testing::waitUntil([&] { return editor().hasFocus(); });
  pressEnter();
  // Gives a wrong send time to arrive, since an empty list checked at once would prove little.
  testing::pumpEvents();
  EXPECT_TRUE(sentTexts().isEmpty());

  editor().clear();
  type("  see you  ");
  pressEnter();
  testing::waitUntil([&] { return sentTexts().size() == 1; });
  EXPECT_EQ(sentTexts(), QStringList{"see you"});
  EXPECT_TRUE(editor().toPlainText().isEmpty());
  conversation.analytics.waitForEvents(1);
  // Comparing the whole list also shows that the two blank presses recorded no event.
  EXPECT_EQ(conversation.analytics.events(), std::vector<std::string>{"message_sent_event"});
}

// Once Messages writes the user's send, its row starts a run of the user's own under the other
// person's message, also when the chat is opened again.
TEST_F(IMessageChatViewTest, ASavedSendAfterTheOtherPersonsMessageShowsTheUsersNameAndAvatar) {
  add(start, "are you coming?");
  show();
  type("on my way");
  pressEnter();
  testing::waitUntil([&] { return sentTexts().size() == 1; });
  // As the dialogs repository does with a send: a temporary row until Messages writes it.
  testing::await(state->addSendingMessage(core::TemporaryObjectId::generate(), "on my way", {}));
  // Dated a second ahead, so the saved message does not come out older than the temporary row made
  // just before.
  const auto mine = add(QDateTime::currentDateTime().addSecs(1), "on my way", true);
  testing::await(state->syncMessages());
  // A name and an avatar in the row show that it begins a run. The row is looked up afresh at each
  // try, as it may not be built yet or may be replaced by the sync.
  const auto startsTheUsersRun = [&] {
    auto* row = view->list()->rowOf(IMessageChatView::messageKey(QString::fromStdString(mine)));
    return row && row->findChild<conversation::MessageAuthorTitle*>() &&
           row->findChild<conversation::MessageAuthorAvatar*>();
  };
  testing::waitUntil(startsTheUsersRun);

  // Only the view is rebuilt; the state stays with its messages loaded, so the grouping has to
  // come out the same without the temporary row.
  view.reset();
  showView();
  testing::waitUntil(startsTheUsersRun);
}

TEST_F(IMessageChatViewTest, ShiftEnterSplitsAWordWithTheCaretAtItsSecondPart) {
  show();
  type("helloworld");
  auto cursor = editor().textCursor();
  cursor.setPosition(5);
  editor().setTextCursor(cursor);
  // The caret stands at 5, between "hello" and "world". The line break takes that position, which
  // moves the caret to 6, at the start of the second part.
  pressEnter(Qt::ShiftModifier);
  EXPECT_EQ(editor().toPlainText(), "hello\nworld");
  EXPECT_EQ(editor().textCursor().position(), 6);
  EXPECT_TRUE(sentTexts().isEmpty());
}

TEST_F(IMessageChatViewTest, AStateNotYetMadeShowsTheIndicatorUntilALookFindsIt) {
  addMessages(2);
  // The test owns this state. The fake repository lists it only at its third sync, so the first
  // two looks find nothing.
  auto made = open();
  dialogs.onSync = [&] {
    if (dialogs.syncs == 3) dialogs.states[chatGuid] = made.get();
  };
  showView();
  EXPECT_TRUE(view->showsIndicator());
  EXPECT_EQ(view->list(), nullptr);
  const auto started = std::chrono::steady_clock::now();
  testing::waitUntil([&] { return !view->showsIndicator(); });
  // Two looks came back empty, each followed by a pause (Qt's coarse timers may end one up to
  // 5 % early).
  EXPECT_GE(std::chrono::steady_clock::now() - started,
            2 * IMessageChatViewWm::kStateLookInterval * 95 / 100);
  EXPECT_EQ(dialogs.syncs, 3);
  ASSERT_NE(view->list(), nullptr);
  testing::waitUntil([&] { return view->list()->rowOf(IMessageChatView::messageKey("M2")); });
  // The view goes before the state it shows. The state is then synced once more and disposed of
  // here, because the test holds it.
  view.reset();
  testing::await(made->syncMessages());
  made->dispose();
}

TEST_F(IMessageChatViewTest, AQuotedMessageThreePagesBackLoadsSitsMidViewAndLightsUp) {
  addMessages(5 * IMessageChatMessagesState::kPageSize);
  show();
  testing::waitUntil([&] { return view->list()->rowOf(IMessageChatView::messageKey("M150")); });
  // Opening loads only the newest page, M121 to M150. M40 lies in the fourth page counted from the
  // end, M31 to M60, so three more have to be loaded.
  EXPECT_EQ(view->list()->rowOf(IMessageChatView::messageKey("M40")), nullptr);
  // Three pages of 30 and more above the newest first page.
  conversation.appEvents.sendEvent(core::FocusMessage(IMessageObjectId("M40")));
  testing::waitUntil([&] { return view->showsFocusIndicator(); });
  // Set inside the wait below and read after it. The row is looked up at each try, since it exists
  // only once its page is loaded, and the highlight comes later still.
  QWidget* row = nullptr;
  testing::waitUntil([&] {
    row = view->list()->rowOf(IMessageChatView::messageKey("M40"));
    auto* message = row ? row->findChild<conversation::UnifiedMessageWidget*>() : nullptr;
    return message && message->isHighlighted();
  });
  EXPECT_FALSE(view->showsFocusIndicator());
  // The row need not be centred to the pixel: it is enough that the viewport's middle line runs
  // through it.
  const int middle = view->list()->viewport()->height() / 2;
  const QRect placed = row->geometry();
  EXPECT_LE(placed.top(), middle);
  EXPECT_GE(placed.bottom(), middle);
}

TEST_F(IMessageChatViewTest, AQuotedMessageOlderThanTheHistoryIsNotFound) {
  addMessages(IMessageChatMessagesState::kPageSize + 5);
  show();
  // No message has this guid, so the search goes on until there is no next page. With 35 messages
  // that is the second page, which holds the last 5.
  testing::await(view->wm().focusMessage(IMessageObjectId("gone")));
  EXPECT_EQ(toastTexts(), QStringList{IMessageChatViewWm::kNotFound});
  EXPECT_FALSE(state->nextPageKey().has_value());
  EXPECT_FALSE(view->showsFocusIndicator());
}

TEST_F(IMessageChatViewTest, CmdEWithAChosenReplyMarksDoneWithoutSendingAndKeepsIt) {
  addMessages(2);
  show();
  const auto chosen = std::get<MessageChatItem>(state->items().front()).message;
  view->wm().onSelectedMessageToReply(chosen);
  ASSERT_NE(view->replyPreview(), nullptr);
  type("draft");
  // On macOS Qt reports the Cmd key as `ControlModifier`, so this is Cmd+E there.
  QTest::keyClick(&editor(), Qt::Key_E, Qt::ControlModifier);
  testing::waitUntil([&] { return conversation.imessage->dialogs()->markedRead.size() == 1; });
  EXPECT_TRUE(sent().empty());
  // Marking done leaves the reply as it was, both in the view model and in the preview on screen.
  EXPECT_EQ(view->wm().replyTo(), chosen);
  EXPECT_NE(view->replyPreview(), nullptr);
}

TEST_F(IMessageChatViewTest, AReplyIsSentWithItsMessageAndMarksTheChatDone) {
  addMessages(2);
  show();
  const auto chosen = std::get<MessageChatItem>(state->items().front()).message;
  view->wm().onSelectedMessageToReply(chosen);
  type("yes");
  pressEnter();
  // The send is recorded by the time the chat is marked, so `sent` is read without another wait.
  testing::waitUntil([&] { return conversation.imessage->dialogs()->markedRead.size() >= 1; });
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0]->replyToMessageId, core::UnifiedObjectId(IMessageObjectId(chosen->guid)));
  EXPECT_EQ(view->replyPreview(), nullptr);
}

TEST_F(IMessageChatViewTest, AReplyMessagesDidNotConfirmSaysSoInsteadOfFailed) {
  addMessages(2);
  show();
  view->wm().onSelectedMessageToReply(std::get<MessageChatItem>(state->items().front()).message);
  // An unconfirmed send is not a failed one: the text may have gone out, and a message saying it
  // failed could make the user send it twice.
  conversation.imessage->dialogs()->sendError = std::make_exception_ptr(UnconfirmedSendError());
  type("yes");
  pressEnter();
  testing::waitUntil([&] { return toastTexts().contains(IMessageChatViewWm::kSendUnconfirmed); });
  EXPECT_FALSE(toastTexts().contains(IMessageChatViewWm::kReplyFailed));
}

TEST_F(IMessageChatViewTest, ASuggestionPressedDuringAReplyIsSentPlainAndKeepsTheReply) {
  addMessages(2);
  show();
  const auto chosen = std::get<MessageChatItem>(state->items().front()).message;
  view->wm().onSelectedMessageToReply(chosen);
  state->messagesSuggestions().setData({{"Sure!"}, {"Later"}});
  view->wm().onSuggestionPressed({"Later"});
  testing::waitUntil([&] { return sent().size() == 1; });
  // The suggestion goes out without the reference, yet the chosen message stays selected for the
  // text the user still means to write.
  EXPECT_FALSE(sent()[0]->replyToMessageId.has_value());
  EXPECT_EQ(sentTexts(), QStringList{"Later"});
  EXPECT_EQ(view->wm().replyTo(), chosen);
  // Sending one suggestion clears them both, as they answered an earlier state of the chat.
  EXPECT_TRUE(state->messagesSuggestions().data()->empty());
}

TEST_F(IMessageChatViewTest, IfNoReplyRefersToTheNewestMessage) {
  addMessages(3);
  const auto stored = scheduleIfNoReply();
  ASSERT_TRUE(stored.sendIfNewerThanMessageId.has_value());
  // M3 is the newest of the three when the text is scheduled, and the stored reference has to name
  // it.
  EXPECT_EQ(stored.sendIfNewerThanMessageId->value(), IMessageObjectId("M3").value());
  // The mode ends with the scheduling, so the next Enter sends at once again.
  EXPECT_FALSE(view->wm().sendLaterMode().has_value());
  testing::waitUntil([&] { return !toastTexts().isEmpty(); });
  EXPECT_TRUE(toastTexts().front().startsWith(IMessageChatViewWm::kScheduled));
}

TEST_F(IMessageChatViewTest, IfNoReplyInAnEmptyChatStoresNoReference) {
  // With no message in the chat there is nothing to refer to, and the field stays empty instead of
  // holding a made-up id.
  EXPECT_FALSE(scheduleIfNoReply().sendIfNewerThanMessageId.has_value());
}

TEST_F(IMessageChatViewTest, AFailedSchedulingGivesTheTextBackWhileTheInputIsEmpty) {
  show();
  conversation.imessage->sendLater()->failAdd = true;
  conversation.appEvents.sendEvent(core::EnableSendLaterMessageMode(
      QDateTime::currentDateTime().addDays(1), core::SendLaterMessageType::regardless, dialogId()));
  testing::waitUntil([&] { return view->wm().sendLaterMode().has_value(); });
  type("tomorrow");
  pressEnter();
  testing::waitUntil([&] { return !toastTexts().isEmpty(); });
  // Comparing the joined texts asks for exactly one toast: a second one would add a "|" and break
  // the match.
  EXPECT_EQ(toastTexts().join("|"), IMessageChatViewWm::kScheduleFailed);
  EXPECT_EQ(editor().toPlainText(), "tomorrow");
}

TEST_F(IMessageChatViewTest, TheGenerateButtonHidesWhileSuggestionsLoadOrShow) {
  addMessages(2);
  show();
  testing::waitUntil([&] { return view->generateButton().isVisible(); });
  auto& suggestions = state->messagesSuggestions();
  // Keeps the load open until the test completes it, so the button can be checked while the
  // suggestions are still on their way.
  core::Completer<IMessageChatMessagesState::Suggestions> answer;
  auto load = suggestions.runFuture([&]() {
    // The wait is passed as an argument and not captured: arguments live in the coroutine's frame,
    // while captures would go with the temporary lambda at the first suspension.
    return [](auto wait) -> QCoro::Task<IMessageChatMessagesState::Suggestions> {
      co_return co_await wait;
    }(answer.wait());
  });
  EXPECT_FALSE(view->generateButton().isVisible());
  answer.complete({{"Sure!"}});
  testing::await(std::move(load));
  EXPECT_FALSE(view->generateButton().isVisible());
  // Sending a text clears the suggestions, and with none loading or shown the button comes back.
  type("ok");
  pressEnter();
  testing::waitUntil([&] { return view->generateButton().isVisible(); });
}

// "Mark done" floats at the foot of the message area over the rows, takes its clicks, and keeps
// its place on screen while the rows scroll under it or an overscroll shifts them down.
TEST_F(IMessageChatViewTest, MarkDoneFloatsOverTheRowsAtTheAreasFootAndTakesItsClick) {
  addMessages(3 * IMessageChatMessagesState::kPageSize);
  show();
  auto& button = view->markDoneButton();
  testing::waitUntil([&] {
    return button.isVisible() && view->generateButton().isVisible() &&
           view->list()->builtRowCount() > 3;
  });
  QWidget* viewport = view->list()->viewport();
  QWidget* area = view->list()->parentWidget();
  // Measured in the area around the list, which stays put, so a shift of the viewport can't hide a
  // move of the button.
  const auto placed = [&] { return QRect(button.mapTo(area, QPoint()), button.size()); };
  const QRect place = placed();
  EXPECT_NEAR(place.center().x(), area->width() / 2, 2);
  EXPECT_GT(place.top(), area->height() / 2);
  // Finds the widget that a click at the button's centre would reach. It may be a child of the
  // button, hence the two cases in `onTop`.
  const auto hit = [&] { return viewport->childAt(viewport->mapFrom(area, place.center())); };
  const auto onTop = [&] { return hit() == &button || button.isAncestorOf(hit()); };
  EXPECT_TRUE(onTop());

  auto* bar = view->list()->verticalScrollBar();
  bar->setValue(bar->value() - 300);
  testing::pumpEvents();
  EXPECT_EQ(placed(), place);
  EXPECT_TRUE(onTop());
  // Moves the viewport down as an overscroll does. No events are pumped before the check, so the
  // button has to be put back during the move itself and not a turn later.
  viewport->move(viewport->pos() + QPoint(0, 30));
  EXPECT_EQ(placed(), place);
  viewport->move(viewport->pos() - QPoint(0, 30));
  EXPECT_EQ(placed(), place);

  QTest::mouseClick(hit(), Qt::LeftButton, {}, QPoint(5, 5));
  testing::waitUntil([&] { return conversation.imessage->dialogs()->markedRead.size() == 1; });
}

TEST_F(IMessageChatViewTest, AChatOpenedAgainEndsItsNewestRowAboveTheFloatingButtons) {
  addMessages(30);
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening == 0 ? "first opening" : "opened again, its messages loaded");
    if (opening == 1) {
      // The view goes before its window, which would delete it too.
      view.reset();
      window.reset();
    }
    // The first opening also makes the state; the second builds only a new view and window over
    // the messages already loaded.
    opening == 0 ? show() : showView();
    auto& button = view->markDoneButton();
    auto* list = view->list();
    // Row positions still change while the list builds and scrolls, so nothing is measured before
    // it is idle at the bottom.
    testing::waitUntil([&] { return button.isVisible() && list->isIdle() && list->isAtBottom(); });
    QWidget* area = list->parentWidget();
    int newestBottom = 0;
    // The lowest edge among the visible rows is the newest row's. Rows that exist but are hidden
    // may have stale positions and are left out.
    for (auto* row : list->viewport()->findChildren<IMessageMessageWidget*>())
      if (row->isVisible())
        newestBottom = std::max(newestBottom, row->mapTo(area, QPoint(0, row->height())).y());
    // Guards the next check, which a list without rows would pass with 0.
    ASSERT_GT(newestBottom, 0);
    EXPECT_LE(newestBottom, button.mapTo(area, QPoint()).y());
  }
}

TEST_F(IMessageChatViewTest, ADragAcrossTwoMessagesCopiesBothTextsInOrderWithoutTimesOrNames) {
  const QString first = QString::fromStdString(add(start, "the first message"));
  const QString second = QString::fromStdString(add(start.addSecs(60), "and the second one"));
  show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  const auto textOf = [&](const QString& guid) -> conversation::MessageText* {
    QWidget* row = view->list()->rowOf(IMessageChatView::messageKey(guid));
    return row ? row->findChild<conversation::MessageText*>() : nullptr;
  };
  testing::waitUntil([&] { return textOf(first) && textOf(second); });
  // The events go to the window and not to a widget, so Qt itself finds what lies under the
  // pointer; a drag across two rows needs that.
  QWindow* handle = window->windowHandle();
  const auto at = [&](const QString& guid, QPoint point) {
    return textOf(guid)->mapTo(window.get(), point);
  };
  // From the first text's start to just below the second's end: over the times, the name and
  // the gap between the rows.
  const QPoint from = at(first, QPoint(0, textOf(first)->height() / 2));
  const QPoint to = at(second, QPoint(textOf(second)->width() - 1, textOf(second)->height() + 1));
  QTest::mousePress(handle, Qt::LeftButton, {}, from);
  // A stop halfway makes this a drag with movement in between, as a real pointer gives, and not a
  // jump.
  QTest::mouseMove(handle, (from + to) / 2);
  QTest::mouseMove(handle, to);
  QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
  // Emptied after the drag, so the text found below can only come from the copy key.
  QApplication::clipboard()->clear();
  QTest::keyClick(handle, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "the first message\nand the second one");
}

// Keyboard scrolling asks for the older pages as the wheel does, past the "New messages" line.
TEST_F(IMessageChatViewTest, PageUpThroughTheWindowReachesTheFirstMessageAndPageDownTheNewest) {
  addMessages(5 * IMessageChatMessagesState::kPageSize);
  show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  auto* list = view->list();
  // As the app scrolls every scroll area.
  core::ui::ResilientScrollBehavior::install(list);
  testing::waitUntil([&] { return list->isIdle() && list->builtRowCount() > 0; });
  QWidget* viewport = list->viewport();
  // Keys sent to the window reach the widget with the focus, so a click gives it to the list
  // first.
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                    viewport->mapTo(window.get(), viewport->rect().center()));
  testing::waitUntil([&] { return QApplication::focusWidget() == list; });
  const auto press = [&](Qt::Key key) {
    QTest::keyClick(window->windowHandle(), key);
    // A page of older messages may load after each press, so the next one waits until the list has
    // settled.
    testing::waitUntil([&] { return list->isIdle(); });
  };
  // M1 has no row until the last page is loaded; a top edge of 0 or more means its start is in
  // view.
  const auto firstInView = [&] {
    QWidget* row = list->rowOf(IMessageChatView::messageKey("M1"));
    return row && row->geometry().top() >= 0;
  };
  // The limit of 100 presses lets a list that stops moving fail the check below instead of looping
  // for ever.
  for (int i = 0; i < 100 && !firstInView(); ++i) press(Qt::Key_PageUp);
  EXPECT_TRUE(firstInView());
  for (int i = 0; i < 100 && !list->isAtBottom(); ++i) press(Qt::Key_PageDown);
  EXPECT_TRUE(list->isAtBottom());
}

TEST_F(IMessageChatViewTest, ADraftEmptiedWithinFiveSecondsLeavesNone) {
  show();
  type("half a thought");
  editor().selectAll();
  // The cursor removes the text without a key press, and the Backspace then arrives at an input
  // already empty.
  editor().textCursor().removeSelectedText();
  QTest::keyClick(&editor(), Qt::Key_Backspace);
  EXPECT_FALSE(view->wm().hasText());
  // The view is closed right after the edit, and the short pause lets a late write reach the store
  // before it is read.
  view.reset();
  testing::pumpEvents(50ms);
  EXPECT_FALSE(testing::await(drafts.getDraft(dialogId())).has_value());
}

TEST_F(IMessageChatViewTest, ADraftFilledInWithoutFocusLeavesSendingOff) {
  testing::await(drafts.createOrUpdateDraft(dialogId(), "stored"));
  show();
  editor().setFocus();  // the draft arrives in a focused input: still no edit
  testing::waitUntil([&] { return editor().toPlainText() == "stored"; });
  // `hasText` follows what the user typed and not what the input shows: "stored" is on screen, yet
  // it stays false and Enter on the list sends nothing.
  EXPECT_FALSE(view->wm().hasText());
  view->list()->setFocus();
  QTest::keyClick(view->list(), Qt::Key_Return);
  testing::pumpEvents();
  EXPECT_TRUE(sent().empty());
}

TEST_F(IMessageChatViewTest, RowsFollowTheirItemsKind) {
  // An error code other than 0 on the user's own message is what gives this row the unsent widget;
  // M2 has none and gets the ordinary one.
  add(start, "failed", true, [](testing::FixtureMessage& m) { m.error = 22; });
  add(start.addSecs(60), "fine");
  show();
  testing::await(state->addSendingMessage(core::TemporaryObjectId::generate(), "on its way", {}));
  testing::waitUntil([&] { return view->list()->rowOf(IMessageChatView::messageKey("M1")); });
  auto* unsent = qobject_cast<conversation::UnifiedUnsentMessageWidget*>(
      view->list()->rowOf(IMessageChatView::messageKey("M1")));
  ASSERT_NE(unsent, nullptr);
  EXPECT_EQ(unsent->contextMenu(), nullptr);  // no retry, no delete
  EXPECT_NE(
      dynamic_cast<IMessageMessageWidget*>(view->list()->rowOf(IMessageChatView::messageKey("M2"))),
      nullptr);
  // The temporary row has a generated id and no guid, so it is found by its widget type and not by
  // a message key.
  testing::waitUntil([&] {
    return testing::findWidget<conversation::UnifiedSendingMessageWidget>(view->list()) != nullptr;
  });
}

TEST_F(IMessageChatViewTest, ADialogGoneFromTheListGoesOnByTheChatRecordsStyle) {
  show();
  // No dialog is listed yet, so the answer comes from the chat's own record. Once a group dialog
  // is set below, the same call answers by that, so the result must not be kept from the first
  // time.
  EXPECT_FALSE(view->wm().isGroup());
  EXPECT_TRUE(view->wm().isPersonal());
  dialogs.dialog = conversation.imessage->makeDialog("x", "Team", core::DialogType::group);
  EXPECT_TRUE(view->wm().isGroup());
}

TEST_F(IMessageChatViewTest, ThePageParsesItsIdTextAndWithoutInputShowsNone) {
  show();
  // The page gets its id as text and has to turn it back into the same id. The `false` leaves the
  // input out, so `input` gives null and callers have to check for it.
  IMessageChatPage page(services(), dialogId().value(), false, nullptr);
  EXPECT_EQ(page.view().wm().dialogId(), dialogId());
  EXPECT_EQ(page.view().input(), nullptr);
}

}  // namespace
}  // namespace lumra::imessage
