/*
 * Drives the chat list page through its tabs, keys, focus, right-hand pane and onboarding hints,
 * over fake messenger modules supplied by the fixture. A test usually prepares the fakes first,
 * calls showPage, then acts through key presses, app events or the focus state, and reads the
 * outcome from the view, the focused chat or the recorded events. Some effects are there as soon
 * as the call returns and are checked directly; others need turns of the event loop and go through
 * waitUntil. Tests of the right-hand pane install a factory on services before a chat is focused,
 * so that the page builds a recording widget they can look into.
 */
#include "inbox/chats/chats_view.h"

#include <QLabel>
#include <QPlainTextEdit>

#include "chats_page_fixture.h"
#include "core/ui/button.h"
#include "idle_update_framework.h"
#include "inbox/chats/tab_bar/add_split_inbox_menu_item.h"
#include "inbox/command_bar/commands/split_inbox_commands.h"

namespace lumra::inbox::test {
namespace {

using core::ChatModuleStatus;
using core::MessengerId;

class ChatsViewTest : public ChatsPageFixture {};

TEST_F(ChatsViewTest, TheUpdateBannerLiesOverTheFootOfTheChatListOnceAnUpdateWaits) {
  IdleUpdateFramework framework;
  core::ChannelMessenger host;
  core::UpdateRepository repository(logger, framework, host, QUrl("http://127.0.0.1/"));
  // Must be set before showPage: the page takes the repository when it is built, and one built
  // without it has no banner at all.
  update = &repository;
  showPage();
  auto* banner = view->updateBanner();
  ASSERT_NE(banner, nullptr);
  EXPECT_FALSE(banner->isVisible());

  // The banner is there from the start, only hidden; setting the value shows it within the same
  // call, so no wait is needed.
  repository.updateAvailable().set(true);
  EXPECT_TRUE(banner->isVisible());
  EXPECT_EQ(banner->button()->text(), "Update Lumra");
  const QRect column = view->column().rect();
  // geometry() is in the coordinates of the banner's parent and rect() in the column's own, so
  // this comparison counts on both starting at the same top edge.
  EXPECT_EQ(banner->geometry().bottom(), column.bottom());
  EXPECT_EQ(banner->width(), column.width());
  // The repository is a local and dies when this body ends, before the fixture's members do. The
  // window goes first so that the page never outlives the repository it was given.
  window.reset();
}

TEST_F(ChatsViewTest, WithoutAnUpdateCheckerThereIsNoBanner) {
  showPage();
  // The accessor gives null here rather than a hidden banner, so a caller has to check for it.
  EXPECT_EQ(view->updateBanner(), nullptr);
}

TEST_F(ChatsViewTest, MessengerTabsStandInModuleOrderAsModulesTurnReady) {
  // Holding the modules back before the page is shown makes the first check see just the three
  // tabs that depend on no module.
  for (auto* fake : {imessage, whatsapp, telegram})
    fake->statusAfterInit = ChatModuleStatus::initing;
  showPage();
  // Reads the bar from left to right anew on each call, so the same check serves before and after
  // a module changes its status.
  const auto tabs = [&] {
    std::vector<ChatsTabFilter> filters;
    for (auto* item : view->tabBar().items()) filters.push_back(item->filter());
    return filters;
  };
  using Tabs = std::vector<ChatsTabFilter>;
  EXPECT_EQ(tabs(),
            (Tabs{ChatsTabFilterImportant{}, ChatsTabFilterPersonal{}, ChatsTabFilterGroups{}}));
  ASSERT_NE(view->tabBar().addItem(), nullptr) << "no split inbox yet: the bar ends with +";

  // WhatsApp turns ready first, yet iMessage ends up to its left: the place of a tab follows the
  // order of the modules, not the moment they became ready. Both go in front of the three tabs
  // that were already there.
  whatsapp->status().set(ChatModuleStatus::ready);
  imessage->status().set(ChatModuleStatus::ready);
  EXPECT_EQ(tabs(), (Tabs{ChatsTabFilterMessenger{MessengerId::imessage},
                          ChatsTabFilterMessenger{MessengerId::whatsapp}, ChatsTabFilterImportant{},
                          ChatsTabFilterPersonal{}, ChatsTabFilterGroups{}}));
  EXPECT_NE(view->tabBar().addItem(), nullptr);

  // A selected messenger tab stays selected when another module turns ready.
  select(ChatsTabFilterMessenger{MessengerId::whatsapp});
  telegram->status().set(ChatModuleStatus::ready);
  // The selection is held in the state and shown by the tab item, so both are checked after the
  // bar has taken in one more tab.
  EXPECT_EQ(selected(), ChatsTabFilter(ChatsTabFilterMessenger{MessengerId::whatsapp}));
  EXPECT_TRUE(view->tabBar().itemOf(ChatsTabFilterMessenger{MessengerId::whatsapp})->selected());
  // The walk starts on WhatsApp: one step back is iMessage, the first tab, the next step back
  // wraps to Groups, and a step forward from there wraps to iMessage again.
  press(Qt::Key_Tab, Qt::ShiftModifier);
  waitUntil(
      [&] { return selected() == ChatsTabFilter(ChatsTabFilterMessenger{MessengerId::imessage}); });
  press(Qt::Key_Tab, Qt::ShiftModifier);
  // From the first tab, Shift+Tab wraps to the last.
  waitUntil([&] { return selected() == ChatsTabFilter(ChatsTabFilterGroups{}); });
  press(Qt::Key_Tab);
  waitUntil(
      [&] { return selected() == ChatsTabFilter(ChatsTabFilterMessenger{MessengerId::imessage}); });
}

TEST_F(ChatsViewTest, CommandSlashFocusesSearchWithoutFindChatWhileCommandFRunsIt) {
  showPage();
  press(Qt::Key_Slash, kCommandModifier);
  EXPECT_TRUE(view->searchField().lineEdit().hasFocus());
  // An event sent by mistake could arrive late, so the loop runs for a while before the list is
  // checked to be empty.
  testing::pumpEvents(50ms);
  EXPECT_TRUE(received<core::FocusSearch>().empty()) << "⌘/ replaces the binding of Find chat";

  // Takes the focus away from the search field; otherwise the last wait would pass on the focus
  // left by the first shortcut.
  view->setFocus();
  press(Qt::Key_F, kCommandModifier);
  waitUntil([&] { return received<core::FocusSearch>().size() == 1; });
  waitUntil([&] { return view->searchField().lineEdit().hasFocus(); });
}

TEST_F(ChatsViewTest, EscapeUnfocusesThenReturnsToImportantThenDoesNothing) {
  seed(*telegram, 2, 3);
  showPage();
  select(ChatsTabFilterGroups{});
  // The Groups tab has to hold a row at index 0, since focusing an index outside the list changes
  // nothing.
  state().focusing().focusIndex(0);
  ASSERT_TRUE(focused());

  // Escape undoes one thing per press: first the focused chat, then the selected tab, and after
  // that nothing is left to undo.
  press(Qt::Key_Escape);
  EXPECT_FALSE(focused());
  EXPECT_EQ(selected(), ChatsTabFilter(ChatsTabFilterGroups{})) << "only unfocused";
  press(Qt::Key_Escape);
  waitUntil([&] { return selected() == ChatsTabFilter(ChatsTabFilterImportant{}); });
  press(Qt::Key_Escape);
  EXPECT_EQ(selected(), ChatsTabFilter(ChatsTabFilterImportant{}));
  EXPECT_FALSE(focused());
}

TEST_F(ChatsViewTest, EnterOnAnEmptySplitInboxOpensTheAddChatCommandElseFocusesTheInput) {
  seed(*telegram, 2, 0);
  showPage();
  // await runs the task to its end and hands back the key of the new split inbox, which the tab
  // filter and the later call to add a chat both use. The tab itself follows only once the bar has
  // heard of the inbox.
  const auto work = await(splitInboxes->createSplitInbox("Work"));
  waitUntil([&] { return view->tabBar().itemOf(ChatsTabFilterSplitInbox{work}) != nullptr; });
  EXPECT_EQ(view->tabBar().addItem(), nullptr) << "+ gives way to the first split inbox";
  select(ChatsTabFilterSplitInbox{work});
  EXPECT_TRUE(view->addChatToSplitInboxButton()->isVisible());

  // With no rows in the inbox there is no chat to write to, so Enter opens a command instead of
  // asking for the chat input.
  press(Qt::Key_Return);
  ASSERT_EQ(opened.size(), 1u);
  // The list holds commands by their base type; the cast tells which kind was opened.
  EXPECT_NE(dynamic_cast<AddChatToSplitInboxCommand*>(opened.front()), nullptr);
  EXPECT_TRUE(received<core::FocusChatInput>().empty());

  // One chat is enough to turn Enter to its other meaning. The wait matters, because a key pressed
  // before the row arrives would still find the inbox empty.
  await(splitInboxes->addChatToSplitInbox(work, aggregator->dialogs().value()->front()));
  waitUntil([&] { return rows().size() == 1; });
  EXPECT_FALSE(view->addChatToSplitInboxButton()->isVisible());
  press(Qt::Key_Return);
  waitUntil([&] { return !received<core::FocusChatInput>().empty(); });
  // Still one: the second Enter opened no further command.
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(ChatsViewTest, ArrowAndNumberKeysMoveTheFocusThroughTheList) {
  seed(*telegram, 3, 2);
  showPage();
  select(ChatsTabFilterPersonal{});
  // The second argument of seed gives the rows of the Personal tab. The key presses below are
  // counted against exactly three rows.
  ASSERT_EQ(rows().size(), 3u);

  press(Qt::Key_Down);
  EXPECT_EQ(focused(), rows()[0]) << "Down with nothing focused: the first row";
  // From row 0 these three presses lead to row 1, row 2 and row 2 again, as the focus stops at the
  // end and does not wrap.
  press(Qt::Key_Down);
  press(Qt::Key_Down);
  press(Qt::Key_Down);
  EXPECT_EQ(focused(), rows()[2]) << "Down on the last row keeps it";
  // The number keys count from one: 1 is index 0, and 5 would be index 4 in a list of three.
  press(Qt::Key_1, kCommandModifier);
  EXPECT_EQ(focused(), rows()[0]);
  press(Qt::Key_5, kCommandModifier);
  EXPECT_EQ(focused(), rows()[0]) << "a number beyond the list does nothing";
  // The notification filter and the command registry each keep their own record of the focused
  // chat, so both have to follow when the focus moves.
  EXPECT_EQ(notificationFilter.focusedDialogId, rows()[0]->id());
  EXPECT_EQ(registry().initialCommandDataRepository().dialog, rows()[0]);
  waitUntil([&] { return !received<core::FocusChatInput>().empty(); });

  press(Qt::Key_Up);
  EXPECT_TRUE(view->searchField().lineEdit().hasFocus()) << "Up on the first row: search";
  // The search the field runs as it takes the focus clears the focused chat.
  waitUntil([&] { return !focused(); });
}

TEST_F(ChatsViewTest, FocusChatFocusesAChatBeyondTheLoadedRows) {
  // Five pages of chats put the last one well beyond what the list loads at first.
  seed(*telegram, ChatsListController::kPageSize * 5, 0);
  showPage();
  select(ChatsTabFilterPersonal{});
  const auto last = aggregator->dialogs().value()->back();
  // Both assertions guard the setup: if the last chat already had a row, focusing it would prove
  // nothing about chats that are not loaded.
  ASSERT_LT(rows().size(), aggregator->dialogs().value()->size()) << "not all loaded yet";
  ASSERT_EQ(std::count(rows().begin(), rows().end(), last), 0);

  appEvents.sendEvent(core::FocusChat(last->id()));
  waitUntil([&] { return focused() == last; });
  // The chat is focused although no row shows it, so the index is -1 while the focused dialog is
  // set. Code that reads the index must not take -1 to mean that no chat is focused.
  EXPECT_EQ(state().focusing().focusedTileIndex(), -1);
  EXPECT_EQ(notificationFilter.focusedDialogId, last->id());
  // Down needs a row to land on, so the list must have some before the key is pressed.
  waitUntil([&] { return !rows().empty(); });
  press(Qt::Key_Down);
  ASSERT_FALSE(rows().empty());
  EXPECT_EQ(focused(), rows()[0]) << "Down from a chat the list does not show: the first row";
}

TEST_F(ChatsViewTest, ANewComposeChatIsFocusedOnceTheListHoldsIt) {
  seed(*telegram, 2, 0);
  showPage();
  select(ChatsTabFilterPersonal{});
  waitUntil([&] { return rows().size() == 2; });
  // The store publishes the new chat only later: focusing the first row after a fixed pause
  // would focus another chat.
  compose.publishAtOnce = false;
  appEvents.sendEvent(core::CreateComposeChat());
  // The store has the new chat by now but has not published it, which is the gap in which a hasty
  // focus would hit one of the seeded chats.
  waitUntil([&] { return compose.stored.size() == 1; });
  // Gives such an early focus time to show itself before the check that there is none.
  testing::pumpEvents(60ms);
  EXPECT_FALSE(focused());

  compose.publish();
  waitUntil([&] { return focused() != nullptr; });
  EXPECT_EQ(focused()->id(), compose.module.id("1"));
  // The compose chat goes to the top, above the two seeded chats.
  EXPECT_EQ(rows().front(), focused());
}

TEST_F(ChatsViewTest, FocusModeCollapsesHeaderAndColumn) {
  showPage();
  EXPECT_EQ(view->header().height(), ChatsView::kHeaderHeight);
  appEvents.sendEvent(core::ToggleFocusMode());
  // Header and column are waited for together, as neither size has to change within the event's
  // own call.
  waitUntil([&] { return view->header().height() == 0 && view->column().width() == 0; });
  // A default QMargins is zero on all four sides, so the right pane fills its whole area in focus
  // mode.
  EXPECT_EQ(view->rightPane().layout()->contentsMargins(), QMargins());
  appEvents.sendEvent(core::ToggleFocusMode());
  waitUntil([&] { return view->column().width() == ChatsView::kColumnWidth; });
}

// Stands for the chat page: records what the home screen hands it.
class RecordingPane final : public ChatPane {
 public:
  using ChatPane::ChatPane;
  // Called for a chat that arrives while the pane is already up. The first chat comes through the
  // factory instead, which therefore has to record it itself.
  void setDialog(DialogPtr dialog, bool focusModeEnabled) override {
    received.emplace_back(std::move(dialog), focusModeEnabled);
  }
  // One pair for each handover, in order of arrival: the chat and whether focus mode was on.
  std::vector<std::pair<DialogPtr, bool>> received;
};

// The page goes once no chat is open: the messenger's page in it must not outlive what it reads.
TEST_F(ChatsViewTest, OneChatPageTakesEveryFocusedChatAndGoesWhenNoneOrAComposeIsFocused) {
  seed(*telegram, 2, 0);
  showPage();
  // A QPointer turns null when its widget is deleted, which is how the test sees a page go without
  // touching freed memory.
  std::vector<QPointer<RecordingPane>> built;
  // The page calls this only when it has no chat pane up; later chats reach the existing pane
  // through setDialog.
  services->chatView = [&built](QWidget* parent, DialogPtr dialog, bool focusMode) {
    auto* pane = new RecordingPane(parent);
    pane->received.emplace_back(std::move(dialog), focusMode);
    built.emplace_back(pane);
    return pane;
  };
  select(ChatsTabFilterPersonal{});
  // Three handovers follow: the first Down builds the pane with row 0, the second passes row 1,
  // and the toggle passes row 1 again with the flag now true.
  press(Qt::Key_Down);
  press(Qt::Key_Down);
  appEvents.sendEvent(core::ToggleFocusMode());
  waitUntil([&] { return !built.empty() && built[0]->received.size() == 3; });
  ASSERT_EQ(built.size(), 1u);
  const auto& received = built[0]->received;
  EXPECT_EQ(received[0], std::pair(rows()[0], false));
  EXPECT_EQ(received[1], std::pair(rows()[1], false));
  EXPECT_EQ(received[2], std::pair(rows()[1], true));
  EXPECT_TRUE(built[0]->isVisible());
  EXPECT_FALSE(view->startView().isVisible());
  // Kept by pointer, because the compose chat created next takes the top row and shifts the
  // indexes.
  const auto chat = rows()[1];

  appEvents.sendEvent(core::CreateComposeChat());
  waitUntil([&] { return focused() && focused()->id() == compose.module.id("1"); });
  // The old page is deleted on a later turn of the loop, so its end is waited for.
  waitUntil([&] { return built[0].isNull(); });
  EXPECT_EQ(view->chatPane(), nullptr);
  EXPECT_TRUE(view->startView().isVisible());

  state().focusing().focusChatById(chat->id());
  // The first pane is gone, so the factory runs a second time. Focus mode was never switched off,
  // hence the single pair with true.
  waitUntil([&] { return built.size() == 2 && built[1] && built[1]->isVisible(); });
  EXPECT_EQ(built[1]->received, (std::vector{std::pair(chat, true)}));
  press(Qt::Key_Escape);
  EXPECT_FALSE(focused());
  waitUntil([&] { return built[1].isNull(); });
  EXPECT_TRUE(view->startView().isVisible());
}

// Stands for the compose editor: takes Enter, leaves every other key.
class RecordingEditor final : public QWidget {
 public:
  explicit RecordingEditor(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
  QList<int> keys;

 protected:
  // Every key is recorded, but only Return is accepted. Qt passes a key event that was not
  // accepted on to the parent widget, and that is how Down reaches the page.
  void keyPressEvent(QKeyEvent* event) override {
    keys << event->key();
    event->setAccepted(event->key() == Qt::Key_Return);
  }
};

TEST_F(ChatsViewTest, EachComposeChatSelectedGetsAnEditorOfItsOwn) {
  seed(*telegram, 1, 0);
  showPage();
  std::vector<std::pair<qint64, QPointer<RecordingEditor>>> built;
  services->composeView = [&built](QWidget* parent, qint64 composeChatId) {
    auto* editor = new RecordingEditor(parent);
    built.emplace_back(composeChatId, editor);
    return editor;
  };
  appEvents.sendEvent(core::CreateComposeChat());
  // Waiting here lets the first editor be built before the second chat takes its place.
  waitUntil([&] { return built.size() == 1; });
  appEvents.sendEvent(core::CreateComposeChat());
  waitUntil([&] { return built.size() == 2; });
  EXPECT_EQ(built[0].first, 1);
  EXPECT_EQ(built[1].first, 2);
  // The editor of the first chat is deleted when the second chat is focused, not hidden for later
  // use.
  waitUntil([&] { return built[0].second.isNull(); });
  EXPECT_EQ(view->composeView(), built[1].second);
  // A layout shows a widget added to a shown parent on a later turn of the loop.
  waitUntil([&] { return built[1].second->isVisible(); });
  EXPECT_FALSE(view->startView().isVisible());

  // The editor has the keys first; what it leaves moves the list.
  built[1].second->setFocus();
  waitUntil([&] { return built[1].second->hasFocus(); });
  const auto selected = focused();
  // The key goes straight to the editor. It accepts Return, so the focused chat must stay as it
  // was.
  QTest::keyClick(built[1].second, Qt::Key_Return);
  EXPECT_EQ(focused(), selected);
  QTest::keyClick(built[1].second, Qt::Key_Down);
  EXPECT_EQ(built[1].second->keys, (QList<int>{Qt::Key_Return, Qt::Key_Down}));
  // Down leaves the second compose chat for the first, just below it. That chat's old editor is
  // gone, so a third one is built with id 1.
  waitUntil([&] { return built.size() == 3; });
  EXPECT_EQ(built[2].first, 1);

  // A chat of a messenger: the editor goes and, without a chat page, the start view stands.
  state().focusing().focusIndex(static_cast<int>(rows().size()) - 1);
  waitUntil([&] { return built[2].second.isNull(); });
  EXPECT_EQ(view->composeView(), nullptr);
  EXPECT_TRUE(view->startView().isVisible());
}

// A chat page with a note-like field that takes Enter, Escape and the arrows itself.
class FieldPane final : public ChatPane {
 public:
  // The pane filters its field's events, so it sees each key before the field does.
  explicit FieldPane(QWidget* parent) : ChatPane(parent), field(new QPlainTextEdit(this)) {
    field->installEventFilter(this);
  }
  void setDialog(DialogPtr, bool) override {}
  // Returning true ends the event here; with false it goes on to the field, so the arrows stay
  // with QPlainTextEdit.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Escape) return false;
    taken << key;
    return true;
  }
  QPlainTextEdit* field;
  QList<int> taken;
};

TEST_F(ChatsViewTest, AFocusedTextFieldTakesItsKeysBeforeTheListWhileCommandKeysStillReachThePage) {
  seed(*telegram, 3, 0);
  showPage();
  FieldPane* pane = nullptr;
  services->chatView = [&pane](QWidget* parent, DialogPtr, bool) {
    return pane = new FieldPane(parent);
  };
  select(ChatsTabFilterPersonal{});
  press(Qt::Key_Down);
  // The field is focused only once the pane is visible, since a hidden widget cannot take the
  // focus right away.
  waitUntil([&] { return pane != nullptr && pane->isVisible(); });
  const auto chat = focused();
  pane->field->setFocus();
  for (const auto key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Down, Qt::Key_Up}) press(key);
  // Had Enter or Escape passed the pane by, they would be missing here, and Escape would also have
  // cleared the focused chat.
  EXPECT_EQ(pane->taken, (QList<int>{Qt::Key_Return, Qt::Key_Escape}));
  EXPECT_EQ(focused(), chat) << "the arrows moved the caret, not the list";

  // The field has no use for Command with a number, so the page gets the key and moves to the
  // second row.
  press(Qt::Key_2, kCommandModifier);
  EXPECT_EQ(focused(), rows()[1]);
}

// A chat view whose message input leaves Enter to the view, which sends.
class SendingPane final : public ChatPane {
 public:
  class Input final : public QPlainTextEdit {
   public:
    using QPlainTextEdit::QPlainTextEdit;

   protected:
    void keyPressEvent(QKeyEvent* event) override {
      // Ignoring the event makes Qt offer it to the parent widget, which is the pane.
      if (event->key() == Qt::Key_Return) return event->ignore();
      QPlainTextEdit::keyPressEvent(event);
    }
  };
  explicit SendingPane(QWidget* parent) : ChatPane(parent), input(new Input(this)) {}
  void setDialog(DialogPtr, bool) override {}
  Input* input;
  int sends = 0;

 protected:
  // Return is counted and the event stays accepted, so it goes no further up to the page. Other
  // keys take the base class's way.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() != Qt::Key_Return) return ChatPane::keyPressEvent(event);
    ++sends;
  }
};

TEST_F(ChatsViewTest, AnEnterTheMessageInputLeavesReachesItsChatViewBeforeThePage) {
  seed(*telegram, 3, 0);
  showPage();
  SendingPane* pane = nullptr;
  services->chatView = [&pane](QWidget* parent, DialogPtr, bool) {
    return pane = new SendingPane(parent);
  };
  select(ChatsTabFilterPersonal{});
  press(Qt::Key_Down);
  waitUntil([&] { return pane != nullptr && pane->isVisible(); });
  pane->input->setFocus();
  press(Qt::Key_Return);
  // Exactly one: the pane got the key from its input, and got it once.
  EXPECT_EQ(pane->sends, 1);
}

TEST_F(ChatsViewTest, TheImportantCounterShowsOnceTheFirstSyncMarksPersonalChatsImportant) {
  seed(*telegram, 2, 1);
  // Set on the fakes before showPage, so the unread counts are there when the modules publish
  // their chats.
  for (const auto& dialog : telegram->dialogsOnInit) dialog->setUnreadCount(3);
  showPage();
  auto* tab = view->tabBar().itemOf(ChatsTabFilterImportant{});
  ASSERT_NE(tab, nullptr);
  // New personal chats join the Important set after the page has counted once.
  waitUntil([&] { return important->importantDialogIds().value()->size() == 2; });
  // The counter counts chats, not messages: two important chats with three unread each give 2, not
  // 6, and the third unread chat is left out because it is not in the Important set. The text has
  // to follow the set within 250 ms.
  waitUntil([&] { return tab->counterText() == "2"; }, std::chrono::milliseconds(250));
}

TEST_F(ChatsViewTest, OnboardingHintsShowTheirTextAndSkipLeadsToTheNext) {
  // With quick setup already done, the welcome hint is the first one to come up.
  onboarding.setCompleted(core::OnboardingStep::quickSetup);
  showPage();
  // The label of `text` shown on screen, once it is.
  auto shownLabel = [&](const QString& text) -> QLabel* {
    // Visibility counts as well as text, so a hidden label with the same words is not taken for a
    // hint on screen.
    for (auto* label : window->findChildren<QLabel*>())
      if (label->text() == text && label->isVisible()) return label;
    return nullptr;
  };
  waitUntil([&] { return shownLabel("Welcome to Lumra!") != nullptr; });
  auto* card = shownLabel("Welcome to Lumra!")->parentWidget();
  EXPECT_NE(shownLabel(OnboardingWm::hintOf(core::OnboardingStep::welcome).text), nullptr);
  QAbstractButton* skip = nullptr;
  // The search stays inside the card, so that a button with the same text elsewhere in the window
  // is not clicked.
  for (auto* button : card->findChildren<QAbstractButton*>())
    if (button->text() == "Skip") skip = button;
  ASSERT_TRUE(skip && skip->isVisible());

  QTest::mouseClick(skip, Qt::LeftButton);
  waitUntil([&] { return shownLabel("Try using shortcuts!") != nullptr; });
  EXPECT_EQ(shownLabel("Welcome to Lumra!"), nullptr);
}

// A title cut at the card's edge ("…to send l") hides what the tip is about.
TEST_F(ChatsViewTest, EveryOnboardingHintShowsItsWholeTitle) {
  onboarding.setCompleted(core::OnboardingStep::quickSetup);
  showPage();
  for (const auto step : core::kOnboardingSteps) {
    if (step == core::OnboardingStep::quickSetup) continue;
    const auto title = OnboardingWm::hintOf(step).title;
    QLabel* label = nullptr;
    // Each round waits for the hint that the Skip of the round before brought up, so the hints
    // must come in the order of kOnboardingSteps.
    waitUntil([&] {
      for (auto* each : window->findChildren<QLabel*>())
        if (each->text() == title && each->isVisible()) label = each;
      return label != nullptr;
    });
    const QRect room = label->contentsRect();
    // Measures the title at the label's real width but with 10,000 pixels of extra height, so that
    // wrapped lines are all counted. A title that does not wrap shows up as too wide, one that
    // wraps into too many lines as too high.
    const QRect needed = label->fontMetrics().boundingRect(
        room.adjusted(0, 0, 0, 10'000), label->wordWrap() ? Qt::TextWordWrap : 0, title);
    EXPECT_LE(needed.width(), room.width()) << title.toStdString();
    EXPECT_LE(needed.height(), room.height()) << title.toStdString();
    // Without this click the next title would never appear and the next round's wait would fail.
    for (auto* button : label->parentWidget()->findChildren<QAbstractButton*>())
      if (button->text() == "Skip") QTest::mouseClick(button, Qt::LeftButton);
  }
}

}  // namespace
}  // namespace lumra::inbox::test
