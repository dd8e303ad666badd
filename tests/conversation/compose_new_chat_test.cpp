/*
 * Runs the compose editor for a new chat from choosing recipients to the chat being focused, with
 * a stored compose chat behind it and fake messengers that can accept, refuse, hold or leave a
 * request unconfirmed. The fixture stores the compose chat first, then a test opens the view on
 * its id, chooses people, writes a text and presses Enter. The outcome is read from what the fakes
 * recorded, from the app events collected with their arrival times, and from whether the compose
 * chat is still stored. A successful press removes it; a cancelled, failed or unconfirmed one
 * keeps it. Further tests cover the search for recipients and the movement of the focus between
 * the two fields.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "conversation/chat/unified_chat_widget.h"
#include "conversation/compose_new_chat/compose_new_chat_view.h"
#include "conversation/compose_new_chat/group_name_dialog.h"
#include "conversation/compose_new_chat/participant_suggestion_builder.h"
#include "conversation/text_fields/input_buttons.h"
#include "conversation/text_fields/new_message_input_widget.h"
#include "conversation_fixture.h"
#include "core/recording_logger.h"
#include "core/ui/button.h"
#include "core/ui/toast.h"
#include "core/utils/utils.h"
#include "features/compose/compose_sqlite_ds.h"
#include "key_recorder.h"
#include "support/test_support.h"

namespace lumra::conversation {
namespace {

using namespace std::chrono_literals;
using testing::await;
using testing::waitUntil;
using Known = KnownParticipantSuggestion;
using Unknown = UnknownParticipantSuggestion;

// The compose editor of one stored compose chat over fake messengers, with a few people: two
// on WhatsApp, two on iMessage, one on Telegram.
class ComposeNewChatTest : public ::testing::Test {
 protected:
  ComposeNewChatTest() {
    // The compose chat must exist before the view does, because open() hands its id to the view.
    composeId = await(compose.createNewComposeChat()).id;
    (new QVBoxLayout(&window))->setContentsMargins(0, 0, 0, 0);
    window.resize(900, 640);
    // Started before the listener is attached, so that each recorded event has a valid time in
    // milliseconds on one common clock.
    clock.start();
    events = fixture.appEvents.eventsStream().listen([this](const core::AppEventPtr& event) {
      received.push_back({event, clock.elapsed()});
    });
  }

  // Stores a person with a single account and returns the suggestion that stands for that person
  // on that account. The members below call it from their initialisers, so it may use only members
  // declared before them.
  Known addPerson(qint64 id, const QString& name, core::UnifiedObjectId account) {
    core::ParticipantEntity person;
    person.id = id;
    person.displayName = name;
    person.messengerParticipantIds = {account};
    fixture.participants.notifier.addById(id, person);
    return {id, account};
  }

  // Builds the view on the current composeId, so a test that prepares the stored compose chat must
  // do so first. The window owns the view as its parent; a test that opens a second one deletes
  // the first itself.
  ComposeNewChatView& open() {
    view = new ComposeNewChatView({fixture.services(), compose, logger}, composeId, &window);
    window.layout()->addWidget(view);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    // Both conditions matter: the view ignores certain keys for a while after it opens, and keys
    // typed before the recipients field has the focus would land elsewhere.
    waitUntil([&] { return !view->wm().ignoresKeys() && view->recipients().text().hasFocus(); });
    return *view;
  }

  // Hands the recipients straight to the view's model, replacing the earlier choice, so tests
  // about sending do not depend on the search or its pause.
  void choose(ComposeNewChatViewWm::Suggestions recipients) {
    view->wm().onSelectedParticipantChanged(std::move(recipients));
  }
  void write(const QString& text) { view->input().editor().setPlainText(text); }
  // The key goes to the window rather than to the editor, so Qt delivers it to whichever widget
  // has the focus. That is why the focus must be confirmed first.
  void pressInMessage(Qt::Key key) {
    auto& editor = view->input().editor();
    editor.setFocus();
    waitUntil([&] { return editor.hasFocus(); });
    QTest::keyClick(window.windowHandle(), key);
  }
  // Looks the compose chat up again on each call, so it can be polled inside waitUntil. It is
  // empty once the compose chat has been removed.
  const std::optional<features::ComposeEntity>& stored() {
    return compose.composeChats().value(composeId);
  }
  GroupNameDialog* groupNameDialog() { return window.findChild<GroupNameDialog*>(); }
  core::ui::Toast* toast() { return window.findChild<core::ui::Toast*>(); }
  // Lists the labels first and then the buttons, which is the order the expected lists rely on. A
  // toast must exist, since the pointer is used unchecked; tests wait for one first.
  QStringList toastTexts() {
    QStringList texts;
    for (auto* label : toast()->findChildren<QLabel*>()) texts << label->text();
    for (auto* button : toast()->findChildren<core::ui::Button*>()) texts << button->text();
    return texts;
  }
  // The index of the first event of type E, or -1.
  template <typename E>
  int eventIndex() const {
    // The events are kept in order of arrival, so comparing two indexes tells which came first. A
    // result of -1 must not be used as an index.
    for (std::size_t i = 0; i < received.size(); ++i)
      if (received[i].event->template as<E>()) return static_cast<int>(i);
    return -1;
  }

  // Members are built in this order: the repository needs the fixture's database, and the people
  // need its messengers and participants. Destruction runs backwards, so the window and the view
  // in it go before the services that the view was given.
  testing::ConversationFixture fixture;
  features::ComposeRepository compose{
      std::make_unique<features::ComposeSqliteDs>(fixture.database.db())};
  testing::RecordingLogger logger;
  Known anna = addPerson(1, "Anna Berg", fixture.whatsapp->id("anna"));
  Known ben = addPerson(2, "Ben Ode", fixture.whatsapp->id("ben"));
  Known cleo = addPerson(3, "Cleo Marsh", fixture.imessage->id("cleo"));
  Known dan = addPerson(4, "Dan Ruiz", fixture.imessage->id("dan"));
  Known tim = addPerson(5, "Tim Tal", fixture.telegram->id("tim"));
  qint64 composeId = 0;
  KeyRecorder window;
  ComposeNewChatView* view = nullptr;
  QElapsedTimer clock;
  struct Received {
    core::AppEventPtr event;
    qint64 at;
  };
  std::vector<Received> received;
  // Declared after the vector that its listener fills, so it is destroyed before that vector.
  core::Subscription events;
};

TEST_F(ComposeNewChatTest, ATypedAddressAloneBecomesAnIMessageChatBeforeItIsFocused) {
  open();
  // The address is chosen as a WhatsApp one, yet the chat is expected on iMessage: for a lone
  // typed address the suggestion's messenger does not decide where the chat is created.
  choose({Unknown{"+15550100", core::MessengerId::whatsapp}});
  write("  hello  ");
  // Events arrive queued, so a busy machine can delay the first one's arrival: the delay is
  // measured from the key, which comes before the first event is sent.
  const qint64 pressedAt = clock.elapsed();
  pressInMessage(Qt::Key_Return);

  waitUntil([&] { return eventIndex<core::FocusChat>() >= 0; });
  ASSERT_EQ(fixture.imessage->created.size(), 1u);
  const auto& created = fixture.imessage->created[0];
  // A chat with one recipient has no title, and the text arrives without the spaces around it. The
  // address travels in identifiers, while participantIds is for known people and stays empty.
  EXPECT_EQ(created.title, std::nullopt);
  EXPECT_EQ(created.text, "hello");
  EXPECT_EQ(created.identifiers, QStringList{"+15550100"});
  EXPECT_TRUE(created.participantIds.empty());
  const auto& inbox = received[eventIndex<core::FocusMessengerSplitInbox>()];
  EXPECT_EQ(inbox.event->as<core::FocusMessengerSplitInbox>()->messengerId,
            core::MessengerId::imessage);
  const auto& chat = received[eventIndex<core::FocusChat>()];
  EXPECT_EQ(chat.event->as<core::FocusChat>()->dialogId, fixture.imessage->id("created-1"));
  // The inbox of the messenger has to be focused before the chat inside it.
  EXPECT_LT(eventIndex<core::FocusMessengerSplitInbox>(), eventIndex<core::FocusChat>());
  // A coarse timer may fire up to 5 % early.
  EXPECT_GE(chat.at - pressedAt, ComposeNewChatViewWm::kFocusChatDelay.count() * 95 / 100);
  EXPECT_FALSE(stored());
  fixture.analytics.waitForEvents(1);
  EXPECT_EQ(fixture.analytics.events(), std::vector<std::string>{"compose_new_chat_created_event"});
}

TEST_F(ComposeNewChatTest, TwoIMessagePeopleNeedNoGroupName) {
  open();
  choose({cleo, dan});
  write("Dinner?");
  pressInMessage(Qt::Key_Return);
  waitUntil([&] { return fixture.imessage->created.size() == 1; });
  // Looked at only after the chat was created, so a name dialog that held up the creation would
  // already have shown itself.
  EXPECT_EQ(groupNameDialog(), nullptr);
  EXPECT_EQ(fixture.imessage->created[0].title, std::nullopt);
  // The accounts are passed on in the order in which they were chosen.
  EXPECT_EQ(fixture.imessage->created[0].participantIds,
            (std::vector<core::UnifiedObjectId>{cleo.messengerAccountId, dan.messengerAccountId}));
  waitUntil([&] { return eventIndex<core::FocusChat>() >= 0; });
}

TEST_F(ComposeNewChatTest, TwoWhatsappPeopleNameTheirGroupFirst) {
  open();
  choose({anna, ben});
  write("Trip plans");
  pressInMessage(Qt::Key_Return);
  waitUntil([&] { return groupNameDialog() != nullptr; });
  auto* dialog = groupNameDialog();
  EXPECT_EQ(dialog->dialog().title().text(), "Enter group name");
  EXPECT_EQ(dialog->dialog().text().text(), "Enter group name here. Click save when you're done");
  // Loading starts with the press and lasts while the dialog waits for a name, not just while the
  // messenger works.
  EXPECT_TRUE(view->wm().loading().value());

  // A blank name is refused and the dialog stays.
  dialog->field().setText("   ");
  // Three spaces count as no name, so the test is made on the trimmed text and not on its length.
  QTest::mouseClick(dialog->dialog().button("Save changes"), Qt::LeftButton);
  EXPECT_TRUE(dialog->error().isVisible());
  EXPECT_EQ(dialog->error().text(), "Group name is required");
  EXPECT_TRUE(dialog->dialog().isVisible());

  // Escape cancels: nothing is created and the compose chat keeps everything.
  QTest::keyClick(&dialog->field(), Qt::Key_Escape);
  waitUntil([&] { return !view->wm().loading().value(); });
  EXPECT_TRUE(fixture.whatsapp->created.empty());
  // The text is stored on its own schedule.
  waitUntil([&] { return stored() && stored()->draftText == "Trip plans"; });
  // Cancelling must not drop the recipients either: both people are still stored beside the text.
  EXPECT_EQ(stored()->participants.size(), 2u);

  // A second try with a name creates the group.
  pressInMessage(Qt::Key_Return);
  // Visibility is checked as well, because the cancelled dialog may still be among the window's
  // children and would be found before the new one shows.
  waitUntil([&] { return groupNameDialog() != nullptr && groupNameDialog()->isVisible(); });
  groupNameDialog()->field().setText(" Trip ");
  QTest::keyClick(&groupNameDialog()->field(), Qt::Key_Return);
  waitUntil([&] { return fixture.whatsapp->created.size() == 1; });
  // The name is trimmed before it is used: " Trip " becomes "Trip".
  EXPECT_EQ(fixture.whatsapp->created[0].title, "Trip");
  waitUntil([&] { return eventIndex<core::FocusChat>() >= 0; });
  EXPECT_FALSE(stored());
}

TEST_F(ComposeNewChatTest, AFailedCreationShowsAToastAndKeepsTheComposeChat) {
  struct Case {
    const char* name;
    bool mixedMessengers;
  };
  // The first case fails because Telegram and WhatsApp people cannot share one chat; the second
  // has a valid recipient, but the fake messenger refuses the creation. Both must end in the same
  // toast, log entry and stored text.
  for (const auto test : {Case{"people of two messengers", true}, Case{"no module", false}}) {
    SCOPED_TRACE(test.name);
    open();
    if (test.mixedMessengers) {
      choose({tim, anna});
    } else {
      fixture.whatsapp->failCreateChat = "Module not found";
      choose({anna});
    }
    write("Hi");
    pressInMessage(Qt::Key_Return);
    waitUntil([&] { return toast() != nullptr; });
    // The toast and the end of loading are separate signals, so both are awaited before the state
    // is compared.
    waitUntil([&] { return !view->wm().loading().value(); });
    EXPECT_EQ(toastTexts(), (QStringList{"Failed to create chat", "Please try again", "Undo"}));
    EXPECT_EQ(toast()->duration(), core::ui::kFailureToastDuration);
    ASSERT_FALSE(logger.entries.empty());
    EXPECT_EQ(logger.entries.back().level, core::LogLevel::error);
    EXPECT_EQ(logger.entries.back().message, "Failed to create chat");
    EXPECT_TRUE(logger.entries.back().stackTrace.has_value());
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->draftText, "Hi");
    // The received events are not cleared between the cases, so this covers the whole test up to
    // here: no failure may focus a chat.
    EXPECT_EQ(eventIndex<core::FocusChat>(), -1);

    // The toast must be gone before the next case, which waits for one to appear and would
    // otherwise accept this one at once.
    QTest::mouseClick(toast()->findChild<core::ui::Button*>(), Qt::LeftButton);
    waitUntil([&] { return toast() == nullptr; });
    // open() makes a new view on each pass. Deleting the old one takes it out of the window and
    // its layout, so two editors never share the window.
    delete view;
    fixture.whatsapp->failCreateChat.reset();
  }
}

TEST_F(ComposeNewChatTest, ThePeopleOfAnExistingChatShowItAndSendIntoIt) {
  auto chat = fixture.whatsapp->makeDialog("with-anna", QStringLiteral("Anna Berg"));
  fixture.whatsapp->dialogs()->setDialogs({chat});
  // The fake now answers a search for a chat with the same people with this dialog, which is what
  // makes the view show it.
  fixture.whatsapp->participants()->dialogWithSameParticipants = chat->id();
  open();
  choose({anna});
  waitUntil([&] { return view->matchedChat() != nullptr; });
  EXPECT_EQ(view->matchedChat()->objectName(), "compose-new-chat-" + chat->id().value());

  // A failed send keeps the compose chat and its text.
  fixture.whatsapp->dialogs()->failSends = true;
  write("See you");
  pressInMessage(Qt::Key_Return);
  // The chat that was found stays the target even though the send failed, so the next Enter can go
  // to it without choosing again.
  waitUntil([&] { return toast() != nullptr && !view->wm().loading().value(); });
  EXPECT_EQ(toastTexts().front(), "Failed to send message");
  ASSERT_TRUE(stored());
  EXPECT_EQ(stored()->draftText, "See you");
  EXPECT_EQ(view->input().editor().toPlainText(), "See you");

  fixture.whatsapp->dialogs()->failSends = false;
  // Nothing is written again before this press: it sends the text that the failed attempt left in
  // the editor.
  pressInMessage(Qt::Key_Return);
  waitUntil([&] { return eventIndex<core::FocusChat>() >= 0; });
  ASSERT_EQ(fixture.whatsapp->dialogs()->sent.size(), 1u);
  // The fake keeps the sent messages by their base type, so the cast also proves that a text
  // message was sent.
  const auto* sent =
      dynamic_cast<const core::SendTextMessageDTO*>(fixture.whatsapp->dialogs()->sent[0].get());
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->dialogId, chat->id());
  EXPECT_EQ(sent->messageText, "See you");
  EXPECT_EQ(received[eventIndex<core::FocusChat>()].event->as<core::FocusChat>()->dialogId,
            chat->id());
  EXPECT_FALSE(stored());
  // Sending into the existing chat must not create a second one with the same person.
  EXPECT_TRUE(fixture.whatsapp->created.empty());
  fixture.analytics.waitForEvents(1);
  EXPECT_EQ(fixture.analytics.events(),
            std::vector<std::string>{"compose_existing_chat_completed_event"});
}

// The messenger may have taken a press whose answer was lost: the editor says it could not
// confirm it rather than that it failed, keeps everything, and the next Enter repeats the press
// as it went (the same send id; the same group name, not asked again).
TEST_F(ComposeNewChatTest, AnUnknownOutcomeIsNotCalledFailedAndTheNextEnterRepeatsThePress) {
  auto chat = fixture.whatsapp->makeDialog("with-anna", QStringLiteral("Anna Berg"));
  fixture.whatsapp->dialogs()->setDialogs({chat});
  auto& dialogs = *fixture.whatsapp->dialogs();
  struct Case {
    const char* name;
    bool existingChat;
  };
  for (const auto test : {Case{"into an existing chat", true}, Case{"a new group", false}}) {
    SCOPED_TRACE(test.name);
    // On the first pass view is still null, and deleting a null pointer does nothing. On the
    // second it removes the editor of the finished case.
    delete view;
    // Without this, the FocusChat of the first case would satisfy the second case's wait before
    // anything had happened.
    received.clear();
    // The first case ends with its compose chat removed, so the second needs one of its own,
    // created before open() reads the id.
    composeId = await(compose.createNewComposeChat()).id;
    open();
    if (test.existingChat) {
      fixture.whatsapp->participants()->dialogWithSameParticipants = chat->id();
      choose({anna});
      waitUntil([&] { return view->matchedChat() != nullptr; });
    } else {
      // Clears the match left by the first case, so that the two people lead to a new group and
      // not to the existing chat.
      fixture.whatsapp->participants()->dialogWithSameParticipants.reset();
      choose({anna, ben});
    }
    write("See you");
    // Both fakes are switched whatever the case is; a case uses only one of them, the send or the
    // creation.
    dialogs.unconfirmSends = fixture.whatsapp->unconfirmCreateChat = true;
    pressInMessage(Qt::Key_Return);
    if (!test.existingChat) {
      waitUntil([&] { return groupNameDialog() != nullptr && groupNameDialog()->isVisible(); });
      groupNameDialog()->field().setText("Trip");
      QTest::keyClick(&groupNameDialog()->field(), Qt::Key_Return);
    }
    waitUntil([&] { return toast() != nullptr && !view->wm().loading().value(); });
    // The comparison covers the whole toast: two texts and no button, unlike the toast for a
    // failure, which also offers "Undo".
    EXPECT_EQ(toastTexts(), (QStringList{test.existingChat ? ComposeNewChatView::kSendUnconfirmed
                                                           : ComposeNewChatView::kCreateUnconfirmed,
                                         ComposeNewChatView::kUnconfirmedHint}));
    ASSERT_TRUE(stored());
    EXPECT_EQ(view->input().editor().toPlainText(), "See you");
    // Removed directly, so that the next case's wait for a toast cannot be met by this one.
    delete toast();

    dialogs.unconfirmSends = fixture.whatsapp->unconfirmCreateChat = false;
    pressInMessage(Qt::Key_Return);
    waitUntil([&] { return eventIndex<core::FocusChat>() >= 0; });
    // The repeated press already has the name "Trip" from the first attempt, so no visible dialog
    // may ask for it.
    EXPECT_FALSE(groupNameDialog() && groupNameDialog()->isVisible());
    EXPECT_FALSE(stored());
  }
  // Only the existing-chat case sends messages: its first press ends up in unconfirmed and its
  // second in sent. The group case shows up in the createChat calls below.
  ASSERT_EQ(dialogs.unconfirmed.size(), 1u);
  ASSERT_EQ(dialogs.sent.size(), 1u);
  const auto sendIdOf = [](const std::shared_ptr<const core::SendMessageDTO>& dto) {
    return dynamic_cast<const core::SendTextMessageDTO&>(*dto).sendId;
  };
  EXPECT_TRUE(sendIdOf(dialogs.unconfirmed[0]).has_value());
  // An equal id marks both messages as the same press, where a fresh id would make the repeat look
  // like a second message.
  EXPECT_EQ(sendIdOf(dialogs.sent[0]), sendIdOf(dialogs.unconfirmed[0]));
  EXPECT_EQ(fixture.whatsapp->calls.filter("createChat").join("; "),
            "createChat Trip: See you; createChat Trip: See you");
}

TEST_F(ComposeNewChatTest, ANumberTwoMessengersAcceptIsOfferedForEachAfterAPause) {
  const QString number = "+4915112345678";
  // Only these two messengers accept the number, so iMessage must offer nothing for it.
  fixture.telegram->validIdentifiers = {number};
  fixture.whatsapp->validIdentifiers = {number};
  open();
  QElapsedTimer typed;
  // Started before the first key, so the measured time includes the typing and cannot be shorter
  // than the pause.
  typed.start();
  QTest::keyClicks(&view->recipients().text(), number);
  waitUntil([&] { return !view->recipients().suggestions().empty(); });
  EXPECT_GE(typed.elapsed(), ComposeNewChatViewWm::kSuggestionsDebounce.count());
  const std::vector<ParticipantSuggestion> offered{Unknown{number, core::MessengerId::telegram},
                                                   Unknown{number, core::MessengerId::whatsapp}};
  EXPECT_EQ(view->recipients().suggestions(), offered);
  ASSERT_EQ(view->recipients().popoverRows().size(), 2u);
  const auto* row = view->recipients().popoverRows()[0]->findChild<ParticipantSuggestionBuilder*>();
  // The row shows the number in its formatted form, while the suggestion keeps the digits as
  // typed, which is what gets compared and chosen.
  EXPECT_EQ(row->text(), core::Utils::tryFormatPhoneNumber(number));
  EXPECT_NE(row->text(), number);

  // An empty query leaves the suggestions as they were.
  view->recipients().text().clear();
  waitUntil([&] { return !view->wm().suggestionsPending(); });
  EXPECT_EQ(view->recipients().suggestions(), offered);

  // Choosing with Enter: the first Enter highlights, the second picks Telegram.
  QTest::keyClick(&view->recipients().text(), Qt::Key_Return);
  QTest::keyClick(&view->recipients().text(), Qt::Key_Return);
  EXPECT_EQ(view->wm().selectedParticipants().value(),
            ComposeNewChatViewWm::Suggestions{offered[0]});
  // Choosing empties the suggestions, whereas clearing the text above left them in place.
  EXPECT_TRUE(view->recipients().suggestions().empty());
}

TEST_F(ComposeNewChatTest,
       KnownPeopleShowAtThePauseAndEachAcceptedAddressJoinsInItsPlaceAsItsCheckAnswers) {
  const Known priya = addPerson(7, "Priya Nair", fixture.whatsapp->id("priya"));
  // The three messengers answer in three ways: Telegram's answer is held until it is released,
  // WhatsApp's check fails and iMessage accepts. The address is listed in lower case although
  // "Priya" is typed.
  fixture.telegram->heldIdentifiers = {"priya"};
  fixture.telegram->validIdentifiers = {"priya"};
  fixture.whatsapp->failingIdentifiers = {"priya"};
  fixture.imessage->validIdentifiers = {"priya"};
  open();
  QTest::keyClicks(&view->recipients().text(), "Priya");
  // Telegram has not answered: the known person and iMessage's address show; WhatsApp failed.
  const std::vector<ParticipantSuggestion> early{priya,
                                                 Unknown{"priya", core::MessengerId::imessage}};
  waitUntil([&] { return view->recipients().suggestions() == early; });

  // Telegram answers last but lands between the known person and iMessage. The order follows the
  // messengers, not the arrival of their answers, so the rows keep a stable order.
  fixture.telegram->releaseHeldIdentifier("priya");
  const std::vector<ParticipantSuggestion> all{priya, Unknown{"priya", core::MessengerId::telegram},
                                               Unknown{"priya", core::MessengerId::imessage}};
  waitUntil([&] { return view->recipients().suggestions() == all; });

  // The late answer is inserted below the first row, so the two Enters still highlight and choose
  // the known person.
  QTest::keyClick(&view->recipients().text(), Qt::Key_Return);
  QTest::keyClick(&view->recipients().text(), Qt::Key_Return);
  EXPECT_EQ(view->wm().selectedParticipants().value(), ComposeNewChatViewWm::Suggestions{priya});
}

TEST_F(ComposeNewChatTest, OnlyTheLatestQueryAppliesItsSuggestions) {
  fixture.telegram->heldIdentifiers = {"+1555"};
  fixture.imessage->validIdentifiers = {"+1555"};
  open();
  QTest::keyClicks(&view->recipients().text(), "+1555");
  // The pending state ends although Telegram's answer is still held, so it does not mean that
  // every messenger has answered.
  waitUntil([&] { return !view->wm().suggestionsPending(); });
  // iMessage's answer for the older text shows until the newer text's pause ends.
  view->recipients().text().setText("anna");
  const ComposeNewChatViewWm::Suggestions annas{anna};
  waitUntil([&] { return view->wm().suggestions().value() == annas; });

  fixture.telegram->releaseHeldIdentifier("+1555");
  // The older search goes on; its answer must not replace the newer one.
  waitUntil([&] { return fixture.telegram->checkedIdentifiers.contains("+1555"); });
  // Telegram was never told to accept "+1555", but iMessage did, so a stale result would put that
  // address back in place of Anna.
  EXPECT_EQ(view->wm().suggestions().value(), annas);
}

TEST_F(ComposeNewChatTest, KnownPeopleAreFoundByAnyFieldWithinTheFirstRecipientsMessenger) {
  core::ParticipantEntity eve;
  eve.id = 6;
  eve.displayName = "Eve";
  eve.bio = "Sailing coach";
  eve.phones = {"+44 7911 123456"};
  eve.emails = {"eve@example.org"};
  // Two of the three accounts are on WhatsApp. Each account makes a suggestion of its own, so a
  // search without a messenger finds this person three times.
  eve.messengerParticipantIds = {fixture.telegram->id("eve"), fixture.whatsapp->id("eve"),
                                 fixture.whatsapp->id("eve2")};
  fixture.participants.notifier.addById(eve.id, eve);
  const auto& people = fixture.participants.notifier.values();
  const Known eveTg{6, fixture.telegram->id("eve")};
  const Known eveWa{6, fixture.whatsapp->id("eve")};
  const Known eveWa2{6, fixture.whatsapp->id("eve2")};
  struct Case {
    const char* name;
    QString query;
    std::optional<core::MessengerId> messenger;
    std::vector<qint64> excluded;
    std::vector<ParticipantSuggestion> expected;
  };
  // The query may match inside any field and ignores case: "e" finds Anna Berg and Ben Ode by
  // their surnames' or first names' letters. Limited to WhatsApp it gives four rows; excluding the
  // ids 1 and 6 removes Anna and both of Eve's accounts, which leaves Ben.
  const Case cases[] = {
      {"by name, every account", "eve", std::nullopt, {}, {eveTg, eveWa, eveWa2}},
      {"by bio", "coach", std::nullopt, {}, {eveTg, eveWa, eveWa2}},
      {"by phone", "7911", std::nullopt, {}, {eveTg, eveWa, eveWa2}},
      {"by e-mail", "example.org", std::nullopt, {}, {eveTg, eveWa, eveWa2}},
      {"within a messenger", "e", core::MessengerId::whatsapp, {}, {anna, ben, eveWa, eveWa2}},
      {"nobody there", "eve", core::MessengerId::imessage, {}, {}},
      {"chosen already", "e", core::MessengerId::whatsapp, {1, 6}, {ben}},
      {"in order", "an", std::nullopt, {}, {anna, dan}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(knownParticipantSuggestions(people, test.query, test.messenger, test.excluded),
              test.expected);
  }
  // The hint is the digit that picks the row: indexes 0 to 8 give 1 to 9, index 9 gives 0, and
  // from index 10 there is no digit left, so the hint is empty.
  EXPECT_EQ(participantSuggestionHint(0), "⌘1");
  EXPECT_EQ(participantSuggestionHint(8), "⌘9");
  EXPECT_EQ(participantSuggestionHint(9), "⌘0");
  EXPECT_EQ(participantSuggestionHint(10), "");
}

TEST_F(ComposeNewChatTest, AReopenedAddressIsARecipientForIMessage) {
  // An unknown participant is stored as a bare address without a messenger, so reopening has to
  // supply one, and that is iMessage.
  await(compose.updateComposeChat(
      composeId,
      {.participants = {}, .unknownParticipants = {"+4915112345678"}, .draftText = "Hey"}));
  open();
  EXPECT_EQ(
      view->wm().selectedParticipants().value(),
      (ComposeNewChatViewWm::Suggestions{Unknown{"+4915112345678", core::MessengerId::imessage}}));
  EXPECT_EQ(view->input().editor().toPlainText(), "Hey");
  // Taken in without change handling: nothing to send until something changes.
  EXPECT_FALSE(view->wm().canSend().value());
  EXPECT_FALSE(view->sendButton().isEnabled());
  // Only the text changes here. The recipient taken from storage already counts, so this edit
  // alone makes the message ready to send.
  write("Hey there");
  EXPECT_TRUE(view->sendButton().isEnabled());
  QTest::mouseClick(&view->sendButton(), Qt::LeftButton);
  waitUntil([&] { return fixture.imessage->created.size() == 1; });
  EXPECT_EQ(fixture.imessage->created[0].identifiers, QStringList{"+4915112345678"});
  waitUntil([&] { return eventIndex<core::FocusChat>() >= 0; });
}

TEST_F(ComposeNewChatTest, EnterWithoutRecipientOrTextBreaksTheLineAndNothingReachesThePage) {
  open();
  struct Case {
    const char* name;
    ComposeNewChatViewWm::Suggestions recipients;
    QString text;
  };
  // Each case lacks one of the two things a send needs. The second text is three spaces, so a
  // blank message counts as missing even with a recipient.
  for (const auto& test : {Case{"no recipient", {}, "Hello"}, Case{"no text", {cleo}, "   "}}) {
    SCOPED_TRACE(test.name);
    window.keys.clear();
    choose(test.recipients);
    write(test.text);
    // Setting the text leaves the cursor at the start, where Enter would put the new line before
    // the text instead of after it.
    view->input().editor().moveCursor(QTextCursor::End);
    pressInMessage(Qt::Key_Return);
    EXPECT_EQ(view->input().editor().toPlainText(), test.text + "\n");
    // The window records the keys that the editor lets through. An empty list shows that the
    // editor used Enter itself.
    EXPECT_TRUE(window.keys.empty());
    EXPECT_FALSE(view->wm().loading().value());
  }
  EXPECT_TRUE(fixture.imessage->created.empty());
  EXPECT_TRUE(stored());
}

// Makes the first frame of what it watches as slow as a fresh process's, which loads its fonts
// as it paints.
class SlowFirstPaint final : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // The exchange returns the old value, so only the first paint sleeps. Other events stop at the
    // type check and leave the flag alone.
    if (event->type() == QEvent::Paint && !std::exchange(_painted, true))
      QTest::qSleep(ComposeNewChatViewWm::kKeysReadyDelay.count() * 3 / 2);
    // Returning false lets the event go on to its widget, so the frame is delayed but still
    // painted.
    return false;
  }

 private:
  bool _painted = false;
};

TEST_F(ComposeNewChatTest, TheRecipientsTakeTheFocusAfterTheInboxHandsItToTheNewChat) {
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // As the inbox does: it builds the page of the newly focused chat and, in the same turn,
  // schedules its hand-over of the focus to the chat, 20 ms later. On a loaded machine the
  // build and the first frame may each take longer than the editor's own pause.
  view = new ComposeNewChatView({fixture.services(), compose, logger}, composeId, &window);
  window.layout()->addWidget(view);
  SlowFirstPaint slowFrame;
  // A text editor paints its contents on its viewport, so the filter has to sit there to see the
  // paint events.
  view->input().editor().viewport()->installEventFilter(&slowFrame);
  // Sleeps for one and a half times the editor's own pause. No events run meanwhile, so this
  // stands for a slow build within the same turn of the loop.
  QTest::qSleep(ComposeNewChatViewWm::kKeysReadyDelay.count() * 3 / 2);
  bool handed = false;
  // The flag is set after the event is sent, so the wait below cannot end before the inbox has
  // handed the focus over.
  QTimer::singleShot(20ms, &window, [&] {
    fixture.appEvents.sendEvent(core::FocusChatInput{});
    handed = true;
  });
  waitUntil([&] { return handed && !view->wm().ignoresKeys(); });
  // The focus moves in a later turn of the loop.
  const auto focusHolder = [&]() -> QString {
    const auto* focused = QApplication::focusWidget();
    // Names the one holder that this test expects to be the rival; another widget is named by its
    // class, and no focus at all gives "nothing".
    if (focused == &view->input().editor()) return "the message";
    return focused ? focused->metaObject()->className() : "nothing";
  };
  // The wait throws when it runs out of time. Catching that here lets the failure say where the
  // focus ended up, and the text is built only then.
  EXPECT_NO_THROW(waitUntil([&] { return view->recipients().text().hasFocus(); }))
      << "the focus is on " << focusHolder().toStdString();
}

TEST_F(ComposeNewChatTest, UpFromTheFirstLineGoesToTheRecipientsAndKeysRestAMoment) {
  open();
  write("one line");
  // The text is a single line, so the cursor is on the first line wherever it stands, and Up has
  // no line to move to.
  pressInMessage(Qt::Key_Up);
  EXPECT_TRUE(view->recipients().text().hasFocus());
  EXPECT_TRUE(view->wm().ignoresKeys());
  // Back in the message at once: the next Up passes on instead of moving the focus.
  pressInMessage(Qt::Key_Up);
  EXPECT_TRUE(view->input().editor().hasFocus());
  // Exactly one Up reached the window, so the first press was used up by the move to the
  // recipients and only the second, made during the rest, was passed on.
  EXPECT_EQ(window.keys, std::vector<int>{Qt::Key_Up});
  waitUntil([&] { return !view->wm().ignoresKeys(); });
  // After the rest the same key moves the focus again, so ignoring keys is a pause and not a
  // lasting state.
  QTest::keyClick(&view->input().editor(), Qt::Key_Up);
  EXPECT_TRUE(view->recipients().text().hasFocus());
  // Escape leaves the field.
  QTest::keyClick(&view->recipients().text(), Qt::Key_Escape);
  EXPECT_FALSE(view->recipients().text().hasFocus());
}

}  // namespace
}  // namespace lumra::conversation
