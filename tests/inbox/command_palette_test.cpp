/*
 * Drives the command palette through its widgets and checks rows, prompts, badges, focus, errors,
 * events and analytics. The SuggestionsLoad tests come first and use completers to decide which
 * fetch ends when. PaletteTest then opens a CommandBarView with open(), or lets the router show
 * one, and sends keys to the current one. Closing and events may arrive later through the event
 * loop, so tests wait on `closed`, rows() or received() before they check.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QTest>

#include "command_fixture.h"
#include "core/completer.h"
#include "core/ui/card.h"
#include "core/uncaught_errors.h"
#include "inbox/chats/onboarding_wm.h"
#include "inbox/command_bar/command_bar_list_model.h"
#include "inbox/command_bar/command_bar_route.h"
#include "inbox/command_bar/command_bar_view.h"
#include "inbox/command_bar/commands/chat_event_commands.h"
#include "inbox/command_bar/commands/participant_commands.h"
#include "inbox/command_bar/commands/send_later_commands.h"
#include "inbox/command_bar/selected_param_badge.h"
#include "inbox/command_bar/suggestions_load.h"
#include "support/outside_text.h"

namespace lumra::inbox::test {
namespace {

// Delivers `arrival`'s value when the test completes it.
QCoro::Task<SuggestionList> arrive(core::Completer<SuggestionList> arrival) {
  // The completer is taken by value, so the suspended coroutine keeps its own copy. That copy
  // shares its state with the test's, whose complete() resumes the wait.
  co_return co_await arrival.wait();
}

// A list of one row whose title tells which fetch it came from.
SuggestionList named(const QString& title) {
  return {std::make_shared<StringInputSuggestion>("", title)};
}

TEST(SuggestionsLoadTest, AnEarlierFetchThatFinishesLastIsDropped) {
  SuggestionsLoad load;
  core::Completer<SuggestionList> slow, fast;
  load.reload([slow] { return arrive(slow); });
  // The second fetch starts while the first still waits, so from here on only the result of `fast`
  // may become the data.
  load.reload([fast] { return arrive(fast); });
  fast.complete(named("newer"));
  waitUntil([&] { return load.data().has_value(); });
  slow.complete(named("older"));
  // Gives the late result time to arrive. Without the pause the checks could run before it had any
  // chance to overwrite the newer list.
  pumpEvents(10ms);
  ASSERT_TRUE(load.data());
  EXPECT_EQ(load.data()->at(0)->title(), "newer");
  EXPECT_FALSE(load.isLoading());
}

TEST(SuggestionsLoadTest, KeepsTheLastListWhileANewerFetchRunsOrFails) {
  SuggestionsLoad load;
  core::Completer<SuggestionList> first, second;
  load.reload([first] { return arrive(first); });
  first.complete(named("a"));
  waitUntil([&] { return load.data().has_value(); });
  // This lambda has no co_return and so is no coroutine: it throws at the call itself, before any
  // task exists. The load has to turn that into an error too.
  load.reload([]() -> QCoro::Task<SuggestionList> { throw core::Error("offline"); });
  waitUntil([&] { return !load.isLoading(); });
  // The old list and the new error stand side by side, as a failure does not clear the data.
  EXPECT_EQ(load.data()->at(0)->title(), "a");
  EXPECT_EQ(core::describeError(load.error()), "offline");
}

class PaletteTest : public CommandFixture {
 protected:
  PaletteTest() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    startModules();
    alice = imessage->makeDialog("a", "Alice");
    bob = telegram->makeDialog("b", "Bob");
    // The chats are set after the modules have started, so both modules are initialised again
    // below to load them.
    imessage->dialogsOnInit = {alice};
    telegram->dialogsOnInit = {bob};
    await(aggregator->reInitModule(core::MessengerId::imessage));
    await(aggregator->reInitModule(core::MessengerId::telegram));
  }
  // The default locale belongs to the whole process, so it is put back for the tests that follow.
  ~PaletteTest() override { QLocale::setDefault(QLocale::system()); }

  // Opens the palette; closing it records and destroys the page, as the router would.
  CommandBarView& open(BarCommand* initial = nullptr) {
    // Cleared on each opening, so that a test which opens twice waits for the second closing and
    // not the first.
    closed = false;
    // The closing callback destroys the view, so `view` is null once `closed` is true, and
    // current() then turns to the router's palette.
    view = std::make_unique<CommandBarView>(
        registry(), appEvents, *analytics,
        [this] {
          closed = true;
          view.reset();
        },
        initial);
    view->resize(900, 600);
    view->show();
    return *view;
  }

  // The palette the router shows, or null.
  CommandBarView* shownPalette() const {
    // The result is null when there is no outlet, when it shows no dialog, and when the dialog is
    // something else, such as the settings.
    auto* outlet = router.currentWidget()->findChild<core::routing::RouterOutlet*>();
    return outlet ? dynamic_cast<CommandBarView*>(outlet->dialog()) : nullptr;
  }
  // The palette of `open`, else the one the router shows.
  CommandBarView* current() const { return view ? view.get() : shownPalette(); }

  // Keys go to the text field, as it holds the focus. Arrows, Enter and Esc must therefore work
  // from there and not only from the list.
  void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(current()->input(), static_cast<Qt::Key>(key), modifiers);
  }
  // Needs a palette made by open(), as it uses `view` directly, while key() also reaches the one
  // the router shows.
  void type(const QString& text) { QTest::keyClicks(view->input(), text); }

  // Reads the model and not the screen, so rows scrolled out of sight are included.
  QStringList rows() const {
    QStringList out;
    auto* model = current()->list()->model();
    for (int row = 0; row < model->rowCount(); ++row) out << model->index(row, 0).data().toString();
    return out;
  }
  int focused() const { return view->wm().focusedTileIndex().value(); }
  // Waits until the current step's suggestions have loaded.
  void loaded() {
    // suggestions() is null while no question is being asked, and data() is empty until a fetch
    // has succeeded, so the first check guards the second.
    waitUntil([&] { return view->wm().suggestions() && view->wm().suggestions()->data(); });
  }

  std::shared_ptr<core::UnifiedDialogEntity> alice, bob;
  // Destroyed before the fixture's own destructor runs, so a palette left open is gone while the
  // registry still lives.
  std::unique_ptr<CommandBarView> view;
  bool closed = false;
};

TEST_F(PaletteTest, OpensWithEveryCommandAndTheFocusOnTheFirst) {
  open();
  EXPECT_EQ(rows().size(), 20);
  EXPECT_EQ(rows()[0], "New split inbox");
  EXPECT_EQ(focused(), 0);
  EXPECT_EQ(view->input()->placeholderText(), "Type a command or press “/” to search");
  EXPECT_EQ(view->focusWidget(), view->input());
}

TEST_F(PaletteTest, TheTypedTextStandsClearOfTheCardsEdge) {
  open();
  type("mute");
  auto* input = view->input();
  input->setCursorPosition(0);
  // With the caret before the first letter, its position gives the left inset of the text, which
  // must be at least 8 pixels.
  const QRect caret = input->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  EXPECT_GE(caret.center().x(), 8) << "the text starts at the field's edge";
  // Twelve pixels beyond the font's height leave 6 above and 6 below when the text is centred.
  EXPECT_GE(input->height(), input->fontMetrics().height() + 12) << "no room above and below";
}

TEST_F(PaletteTest, TypingFiltersAndShowsTheMatchingTitle) {
  open();
  type("mute");
  EXPECT_EQ(rows(), (QStringList{"Mute/Unmute chat", "Mute chat until"}));
  view->input()->clear();
  type("notifications");
  // These are the same two commands as for "mute", now shown by the alternative titles that hold
  // the typed word.
  EXPECT_EQ(rows(), (QStringList{"Turn on/off notifications", "Turn off notifications until"}));
  view->input()->clear();
  type("sched");
  EXPECT_EQ(rows(), QStringList{"Schedule message"});
}

// The tips send the user to commands by name: each quoted name, typed in, lists that command.
TEST_F(PaletteTest, EveryCommandATipNamesIsListedWhenItsNameIsTyped) {
  // The class [^”]+ stops at the first closing quote, so two names quoted in one sentence are
  // captured apart.
  const QRegularExpression quoted(QStringLiteral("“([^”]+)”"));
  QStringList named;
  for (const auto step : core::kOnboardingSteps) {
    const auto hint = OnboardingWm::hintOf(step);
    for (const auto& text : {hint.title, hint.text})
      for (const auto& match : quoted.globalMatch(text)) named << match.captured(1);
  }
  // Without this the loop below could pass by checking nothing, for instance if the tips changed
  // their quote marks.
  ASSERT_GE(named.size(), 4);
  open();
  for (const auto& name : named) {
    view->input()->clear();
    type(name);
    // contains() compares whole rows, ignoring case, so a longer title that merely includes the
    // name does not count.
    EXPECT_TRUE(rows().contains(name, Qt::CaseInsensitive))
        << name.toStdString() << " lists " << rows().join(", ").toStdString();
  }
}

TEST_F(PaletteTest, ArrowsAndTabMoveWithinTheRowsAndHideThePointerUntilTheMouseMoves) {
  open();
  type("mute");
  // Typing has already turned pointer focus off and hidden the cursor.
  EXPECT_FALSE(view->wm().pointerFocusEnabled().value());
  EXPECT_EQ(view->cursor().shape(), Qt::BlankCursor);
  key(Qt::Key_Up);
  // There is no wrapping at the top either: Up on row 0 stays on row 0.
  EXPECT_EQ(focused(), 0);
  key(Qt::Key_Down);
  EXPECT_EQ(focused(), 1);
  key(Qt::Key_Tab);
  EXPECT_EQ(focused(), 1) << "no wrapping at the end";
  key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(focused(), 0);
  // Stands for a pointer lying over the second row. The call is ignored until a mouse move turns
  // pointer focus on, after which the same call below takes effect.
  view->wm().focusIndex(1);
  EXPECT_EQ(focused(), 0) << "a resting pointer does not steal the focus";
  QTest::mouseMove(view.get(), QPoint(5, 5));
  EXPECT_TRUE(view->wm().pointerFocusEnabled().value());
  EXPECT_NE(view->cursor().shape(), Qt::BlankCursor);
  view->wm().focusIndex(1);
  EXPECT_EQ(focused(), 1);
  // The field now holds "mutex", which no title matches, so the list is empty and the focus falls
  // back from 1 to 0.
  type("x");
  EXPECT_EQ(focused(), 0);
  key(Qt::Key_Return);  // no rows: nothing happens
  EXPECT_EQ(view->wm().selectedCommand(), nullptr);
}

TEST_F(PaletteTest, SlashAloneClosesAndFocusesTheChatsSearch) {
  open();
  type("/");
  waitUntil([&] { return closed; });
  // The event may arrive after the palette has closed, so it gets a wait of its own.
  waitUntil([&] { return !received<core::FocusSearch>().empty(); });
  EXPECT_EQ(received<core::FocusSearch>().size(), 1u);
}

TEST_F(PaletteTest, EscAndCommandKClose) {
  open();
  key(Qt::Key_Escape);
  waitUntil([&] { return closed; });
  open();
  key(Qt::Key_K, kCommandModifier);
  waitUntil([&] { return closed; });
}

TEST_F(PaletteTest, MarkChatAsDoneWithAFocusedChatRunsAndClosesAtOnce) {
  registry().initialCommandDataRepository().dialog = alice;
  // The focused chat answers the command's only question, so nothing is left to ask and it runs on
  // opening.
  open(&command<MarkChatDoneCommand>());
  waitUntil([&] { return closed; });
  waitUntil([&] { return !received<core::MarkChatDone>().empty(); });
  EXPECT_EQ(received<core::MarkChatDone>()[0]->dialogId, alice->id());
}

TEST_F(PaletteTest, SendLaterWalksItsStepsWithBadgesPromptsAndTheSideChoice) {
  open();
  type("send later");
  key(Qt::Key_Return);
  // Enter chose the command and not a suggestion: the filter text is cleared and the first
  // question takes over the prompt.
  EXPECT_EQ(view->input()->text(), "");
  EXPECT_EQ(view->input()->placeholderText(), "Select chat to schedule a message");
  loaded();
  EXPECT_EQ(rows(), (QStringList{"Alice", "Bob"}));
  EXPECT_EQ(view->list()->model()->index(1, 0).data(CommandBarListModel::SubtitleRole), "Telegram");
  // One step down from row 0 reaches Bob, which the badge below confirms.
  key(Qt::Key_Down);
  key(Qt::Key_Return);
  EXPECT_EQ(view->badgeTitles(), QStringList{"Bob"});
  EXPECT_EQ(view->input()->placeholderText(), "Input time to send later");
  ASSERT_TRUE(view->sideChoice()->isVisible());
  EXPECT_EQ(view->sideChoice()->currentText(), "if no reply");
  loaded();
  EXPECT_EQ(rows(), (QStringList{"Two hours from now", "Tomorrow", "Next week"}));
  view->sideChoice()->setCurrentIndex(0);
  // In Qt, setCurrentIndex() does not emit activated(), which stands for a choice by the user. The
  // test emits it by hand so that the palette hears of the change.
  emit view->sideChoice()->activated(0);
  // Moves from "Two hours from now" to "Tomorrow", whose time of day is the 9:00 checked at the
  // end.
  key(Qt::Key_Down);
  key(Qt::Key_Return);
  waitUntil([&] { return closed; });
  waitUntil([&] { return !received<core::EnableSendLaterMessageMode>().empty(); });
  const auto* mode = received<core::EnableSendLaterMessageMode>()[0];
  EXPECT_EQ(mode->dialogId, bob->id());
  // Entry 0 of the side choice replaced "if no reply", which was selected when the step opened.
  EXPECT_EQ(mode->type, core::SendLaterMessageType::regardless);
  EXPECT_EQ(mode->sendDate.time(), QTime(9, 0));
}

TEST_F(PaletteTest, LongBadgesWrapOntoASecondLineAndKeepTheCardsWidth) {
  const QString name = "Alexandra Konstantinopoulou-Vanderbilt of the Northern Design Guild";
  // Added before the palette opens, so the first fetch of the participant step already lists it.
  participants.notifier.addById(7, core::ParticipantEntity{.id = 7, .displayName = name});
  open(&command<RemindMeCommand>());
  auto* card = view->findChild<core::ui::Card*>();
  // Measured before any badge exists, as the width that long badges must not stretch.
  const int cardWidth = card->width();
  loaded();
  key(Qt::Key_Return);
  type("bring the signed lease, the spare keys and the parking permit to the office on Monday");
  // The typed text comes back as a single row, and Enter takes it as the reminder's text.
  waitUntil([&] { return rows().size() == 1; });
  key(Qt::Key_Return);
  EXPECT_EQ(view->input()->placeholderText(), "Schedule reminder");

  auto badges = view->findChildren<SelectedParamBadge*>();
  ASSERT_EQ(badges.size(), 2);
  // Layout happens in the event loop, so the test waits for it. A larger y than the first badge's
  // means the second has wrapped.
  waitUntil([&] { return badges[1]->isVisible() && badges[1]->y() > badges[0]->y(); });
  EXPECT_EQ(card->width(), cardWidth);
  for (auto* badge : badges) {
    // Mapped into the card's coordinates, so the badge can be compared with card->rect(), which
    // starts at 0, 0.
    const QRect onCard(badge->mapTo(card, QPoint(0, 0)), badge->size());
    EXPECT_TRUE(card->rect().contains(onCard)) << badge->title().toStdString();
  }
  // The input moves down below the second line.
  EXPECT_LE(badges[1]->mapTo(card, QPoint(0, badges[1]->height())).y(),
            view->input()->mapTo(card, QPoint(0, 0)).y());
}

TEST_F(PaletteTest, EscInTheMiddleOfSendLaterLeavesNothingForTheNextRun) {
  // The registry returns the same command object each time, so a chat chosen in one opening would
  // still be there in the next unless closing cleared it.
  auto& sendLater = command<SendLaterCommand>();
  open(&sendLater);
  loaded();
  key(Qt::Key_Return);  // Alice
  EXPECT_EQ(view->badgeTitles(), QStringList{"Alice"});
  key(Qt::Key_Escape);
  waitUntil([&] { return closed; });
  EXPECT_TRUE(sendLater.selectedSuggestions().value().empty());

  open(&sendLater);
  EXPECT_TRUE(view->badgeTitles().isEmpty());
  EXPECT_EQ(view->input()->placeholderText(), "Select chat to schedule a message");
  key(Qt::Key_Escape);
  waitUntil([&] { return closed; });

  registry().initialCommandDataRepository().dialog = bob;
  open(&sendLater);
  // A prefilled chat gets a badge just as a chosen one does, and the palette starts at the second
  // question.
  EXPECT_EQ(view->badgeTitles(), QStringList{"Bob"});
  EXPECT_EQ(view->input()->placeholderText(), "Input time to send later");
  key(Qt::Key_Escape);
  waitUntil([&] { return closed; });
  // Pending events are delivered first, since an event still on its way would make the check for
  // none pass by mistake.
  pumpEvents();
  EXPECT_TRUE(received<core::EnableSendLaterMessageMode>().empty());
}

TEST_F(PaletteTest, TypedDateStepOffersTheParsedTimeFirst) {
  registry().initialCommandDataRepository().dialog = alice;
  open(&command<SendLaterCommand>());
  type("930pm");
  // Four rows are the parsed time and the three fixed choices. Waiting for the count skips a list
  // fetched before the text was complete.
  waitUntil([&] { return rows().size() == 4; });
  EXPECT_EQ(rows()[0], "9:30 pm");
}

TEST_F(PaletteTest, ADatePhraseThePaletteCannotReadWholeOffersOnlyTheFixedChoices) {
  registry().initialCommandDataRepository().dialog = alice;
  open(&command<SendLaterCommand>());
  type("two weeks after friday");
  loaded();
  // No parsed time stands before the three fixed rows: "friday" is not picked out of the phrase on
  // its own.
  EXPECT_EQ(rows(), QStringList({"Two hours from now", "Tomorrow", "Next week"}));
}

// A question whose first fetches fail.
class FlakyParam final : public TypedCommandInputParam<StringInputSuggestion> {
 public:
  FlakyParam() : TypedCommandInputParam("Type anything") {}
  QCoro::Task<SuggestionList> suggestionsFetcher(QString query) override {
    // The old value is compared, so with 2 the first two calls throw and the third answers. As
    // this is a coroutine, the error travels in the task and not out of the call.
    if (failures-- > 0) throw core::Error(error);
    co_return SuggestionList{std::make_shared<StringInputSuggestion>("", query)};
  }
  int failures = 2;  // the empty query and the text step of the same opening
  std::string error = "Search failed";
};

class FlakyCommand final : public BarCommand {
 public:
  QString title() const override { return "Flaky"; }
  std::vector<InputParamPtr> inputParams() override { return {param}; }
  // Made once, so each call of inputParams() returns the same object, and a test can change its
  // error before opening.
  const std::shared_ptr<FlakyParam> param = std::make_shared<FlakyParam>();

 protected:
  QCoro::Task<> runAction() override { co_return; }
};

TEST_F(PaletteTest, AFailingFetchShowsItsErrorInPlaceOfTheListUntilTheNextKeystroke) {
  FlakyCommand flaky;
  open(&flaky);
  waitUntil([&] { return !view->errorText().isEmpty(); });
  EXPECT_EQ(view->errorText(), "Search failed");
  EXPECT_FALSE(view->list()->isVisible());
  // Both failures are used up by the opening, so this fetch succeeds and returns the typed "x" as
  // its only row.
  type("x");
  loaded();
  EXPECT_TRUE(view->errorText().isEmpty());
  EXPECT_TRUE(view->list()->isVisible());
  EXPECT_EQ(rows(), QStringList{"x"});
  view.reset();  // before the command it holds
}

// A module's error may quote what a peer chose, such as a chat's name.
TEST_F(PaletteTest, AFetchErrorThatLooksLikeMarkupShowsAsWritten) {
  FlakyCommand flaky;
  flaky.param->error = "<b>Work</b> is not found";
  open(&flaky);
  waitUntil([&] { return !view->errorText().isEmpty(); });
  QLabel* label = nullptr;
  // The view may hold many labels, so the one wanted is visible and carries exactly the error's
  // text.
  for (auto* candidate : view->findChildren<QLabel*>())
    if (candidate->isVisible() && candidate->text() == view->errorText()) label = candidate;
  ASSERT_TRUE(label);
  // Had the label read its text as rich text, the tags would be missing from what it shows.
  EXPECT_EQ(lumra::testing::shownText(*label), "<b>Work</b> is not found");
  view.reset();  // before the command it holds
}

TEST_F(PaletteTest, RecordsOpeningEnterSelectionAndCompletionButNotAClickedCommand) {
  using Events = std::vector<std::pair<std::string, std::string>>;
  registry().initialCommandDataRepository().dialog = alice;
  open();
  type("mark chat");
  EXPECT_EQ(rows(), QStringList{"Mark chat as Done"});
  key(Qt::Key_Return);
  // Enter selects the command but the palette must still exist right after it. If it were already
  // gone, the comparison with null would fail the test instead of crashing it.
  EXPECT_EQ(view ? view->wm().selectedCommand() : nullptr, &command<MarkChatDoneCommand>());
  waitUntil([&] { return closed; });
  // The three are the opening, the selection by Enter and the completion.
  waitUntil([&] { return analyticsEvents().size() == 3; });
  auto entered = analyticsEvents();
  std::sort(entered.begin(), entered.end());
  EXPECT_EQ(entered, (Events{{"command_selected_in_command_bar_event", "Mark chat as Done"},
                             {"completed_command_by_command_bar_event", "Mark chat as Done"},
                             {"open_command_bar_event", ""}}));
  open();
  type("focus mode");
  view->wm().onTileClicked(0);
  waitUntil([&] { return closed; });
  // The second run adds only two events to the first three, as a click records no selection.
  waitUntil([&] { return analyticsEvents().size() == 5; });
  // Batches travel separately and may arrive in any order.
  const auto all = analyticsEvents();
  // The first run's three events had all arrived before the second opening, so they are the first
  // three here.
  Events clicked(all.begin() + 3, all.end());
  std::sort(clicked.begin(), clicked.end());
  EXPECT_EQ(clicked, (Events{{"completed_command_by_command_bar_event", "Toggle Focus Mode"},
                             {"open_command_bar_event", ""}}));
}

TEST_F(PaletteTest, TheRouteOpensThePaletteOverTheChatsAndClosesBackToThem) {
  namespace routes = core::routing;
  router.navigate(routes::kCommandBarRoute);
  EXPECT_EQ(router.currentChild(), routes::kCommandBarRoute);
  // Esc is sent to the router's palette, as `view` is null in this test.
  QTest::keyClick(shownPalette()->input(), Qt::Key_Escape);
  waitUntil([&] { return router.currentChild() == routes::kChatsRoute; });

  // With a focused chat and an initial command the route opens, runs the command and returns to
  // the chats with no key pressed.
  registry().initialCommandDataRepository().dialog = alice;
  router.navigate(routes::kCommandBarRoute,
                  CommandBarRouteArgs{.initialCommand = &command<MarkChatDoneCommand>()});
  waitUntil([&] { return router.currentChild() == routes::kChatsRoute; });
  waitUntil([&] { return !received<core::MarkChatDone>().empty(); });
}

// Each command chosen from the palette that the router shows, by Enter and by a click: the
// palette survives its own key or click handler, whatever the command opens or closes.
TEST_F(PaletteTest, EveryCommandCanBeChosenFromThePalettePage) {
  namespace routes = core::routing;
  // With a chat in focus, commands that need only a chat run at once, while others stop at a
  // question. The loop must cope with both.
  registry().initialCommandDataRepository().dialog = alice;
  router.resize(900, 600);
  router.show();
  const int count = static_cast<int>(registry().commands().size());
  // Twenty commands in two ways make forty openings, each on a fresh palette.
  for (const bool click : {false, true}) {
    for (int row = 0; row < count; ++row) {
      // "Minimize window" in an earlier round leaves the window minimised, so it is restored
      // before the next palette is laid out.
      router.showNormal();
      router.navigate(routes::kCommandBarRoute);
      pumpEvents();  // laid out
      // QPointer becomes null when the widget is destroyed, so the checks after the choice can ask
      // whether the palette still exists.
      QPointer<CommandBarView> palette = shownPalette();
      ASSERT_TRUE(palette);
      // Read before the choice, as the rows may be gone with the palette afterwards.
      const QString title = rows()[row];
      SCOPED_TRACE((click ? "click " : "Enter ") + title.toStdString());
      if (click) {
        const auto index = palette->list()->model()->index(row, 0);
        // visualRect() is relative to the viewport, so a row further down must be scrolled into
        // view or the click would miss it.
        palette->list()->scrollTo(index);
        QTest::mouseClick(palette->list()->viewport(), Qt::LeftButton, {},
                          palette->list()->visualRect(index).center());
      } else {
        // The focus starts on row 0, so `row` presses of Down reach the wanted command.
        for (int i = 0; i < row; ++i) key(Qt::Key_Down);
        key(Qt::Key_Return);
      }
      // The command ran and took the palette away, or asks for what it needs.
      waitUntil([&] { return !palette || !palette->isOpen() || palette->wm().selectedCommand(); });
      // A command still waiting for an answer keeps the palette open, so Esc ends the round.
      if (palette && palette->isOpen()) QTest::keyClick(palette->input(), Qt::Key_Escape);
      waitUntil([&] { return router.currentChild() != routes::kCommandBarRoute; });
      // "Open settings" leaves its dialog in place of the palette, and the next round must start
      // from the chats.
      if (router.currentChild() == routes::kSettingsRoute) router.navigate(routes::kChatsRoute);
      // Leaving the route does not mean the widget is gone, as it may be deleted later. Waiting
      // here keeps the rounds apart.
      waitUntil([&] { return !palette; });
    }
  }
  EXPECT_EQ(router.currentChild(), routes::kChatsRoute);
}

TEST_F(PaletteTest, ClosingHalfwayKeepsNoCallbackThatReportsForAClosedPalette) {
  auto& openChat = command<OpenChatCommand>();
  open(&openChat);
  // Destroys the palette without its closing callback, halfway through the command's question.
  view.reset();
  bool ran = false;
  openChat.addCompletedCallback([&] { ran = true; });
  // The chat is the command's only question, so this answer completes it and runs the callbacks
  // that are still registered.
  openChat.setInputParam(std::make_shared<SelectChatSuggestion>(alice));
  EXPECT_TRUE(ran);
  // A callback left behind by the destroyed palette would have run just now and set this flag.
  EXPECT_FALSE(closed);
}

}  // namespace
}  // namespace lumra::inbox::test
