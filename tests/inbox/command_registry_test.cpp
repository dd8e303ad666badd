/*
 * Checks the command registry and its commands without a palette: order, icons, shortcuts, filter
 * texts and the effects of running them. Tests fetch a command by its class, put a focused chat,
 * inbox or participant into initialCommandDataRepository(), and then call runIfPossible() or
 * answer the questions one at a time with setInputParam(). Effects are read from the event bus,
 * the fakes, the sidebar or the router. Some arrive later through the event loop, so tests wait
 * for them, or pump events before checking that nothing happened.
 */
#include <QKeyEvent>

#include "command_fixture.h"
#include "core/uncaught_errors.h"
#include "inbox/chats/chats_read_filter_tab_type.h"
#include "inbox/command_bar/command_filter.h"
#include "inbox/command_bar/command_icon_image.h"
#include "inbox/command_bar/commands/app_commands.h"
#include "inbox/command_bar/commands/chat_event_commands.h"
#include "inbox/command_bar/commands/mute_commands.h"
#include "inbox/command_bar/commands/participant_commands.h"
#include "inbox/command_bar/commands/send_later_commands.h"
#include "inbox/command_bar/commands/split_inbox_commands.h"

namespace lumra::inbox::test {
namespace {

using RegistryTest = CommandFixture;

TEST_F(RegistryTest, ListsTheTwentyCommandsByPriorityThenCreationOrder) {
  struct Row {
    QString title;
    int priority;
    bool canPrefill;
  };
  // The order is part of the check: five commands of priority 1 come first, then fifteen of
  // priority 0. Only "Add to split inbox", "Find chat" and "Open chat" refuse prefilled values.
  const std::vector<Row> expected = {
      {"New split inbox", 1, true},
      {"Add to split inbox", 1, false},
      {"Delete split inbox", 1, true},
      {"Remove chat from split inbox", 1, true},
      {"Open settings", 1, true},
      {"Find chat", 0, false},
      {"Open chat", 0, false},
      {"Compose new message", 0, true},
      {"Mark chat as Done", 0, true},
      {"Toggle Focus Mode", 0, true},
      {"Toggle sidebar", 0, true},
      {"Add participant note", 0, true},
      {"Minimize window", 0, true},
      {"Mute/Unmute chat", 0, true},
      {"Mute chat until", 0, true},
      {"Show all chats (don't filter Unread)", 0, true},
      {"Show unread chats only", 0, true},
      {"Send Later", 0, true},
      {"Remind me", 0, true},
      {"Contact Us", 0, true},
  };
  const auto& commands = registry().commands();
  // Stops the test on a wrong count, as the loop would otherwise index past the end of the shorter
  // list.
  ASSERT_EQ(commands.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].title.toStdString());
    EXPECT_EQ(commands[i]->title(), expected[i].title);
    EXPECT_EQ(commands[i]->sortPriority(), expected[i].priority);
    EXPECT_EQ(commands[i]->canPrefill(), expected[i].canPrefill);
    EXPECT_FALSE(commands[i]->icon() && commands[i]->svgIcon()) << "at most one icon";
    // Together with the check above, this demands exactly one icon, either a glyph or an SVG.
    EXPECT_TRUE(commands[i]->icon() || commands[i]->svgIcon());
  }
}

TEST_F(RegistryTest, EveryGlyphIsFoundInItsIconSet) {
  for (const auto& command : registry().commands()) {
    const auto icon = command->icon();
    // A command without a glyph has an SVG icon, which this test does not draw.
    if (!icon) continue;
    SCOPED_TRACE(command->title().toStdString());
    const QImage image = commandIconPixmap(*icon, QSize(14, 14), Qt::white).toImage();
    ASSERT_FALSE(image.isNull());
    // An image can be valid and still be blank, so the test looks for a pixel with some opacity.
    // Both loops stop at the first one.
    bool ink = false;
    for (int y = 0; y < image.height() && !ink; ++y)
      for (int x = 0; x < image.width() && !ink; ++x) ink = qAlpha(image.pixel(x, y)) > 0;
    EXPECT_TRUE(ink);
  }
  // An unknown name must give a null pixmap and not an empty square, so that a misspelt glyph can
  // be told apart.
  EXPECT_TRUE(commandIconPixmap(CommandIcon::radix("no-such-glyph"), QSize(14, 14), Qt::white).isNull());
}

TEST_F(RegistryTest, EveryCommandIsBoundOnceToTheOnePrefillContext) {
  // The registry has bound each command already, so a second init() must throw even when it passes
  // the same context.
  for (const auto& command : registry().commands())
    EXPECT_THROW(command->init(&registry().initialCommandDataRepository()), core::StateError);
}

TEST_F(RegistryTest, ShortcutsAreCommandPlusOneKeyShownAsTwoKeyCaps) {
  const std::map<QString, std::vector<Qt::Key>> triggers = {
      {"Open settings", {Qt::Key_Period}}, {"Find chat", {Qt::Key_Slash, Qt::Key_F}},
      {"Open chat", {Qt::Key_O}},          {"Compose new message", {Qt::Key_N}},
      {"Mark chat as Done", {Qt::Key_E}},  {"Toggle Focus Mode", {Qt::Key_S}},
      {"Toggle sidebar", {Qt::Key_Backslash}}, {"Minimize window", {Qt::Key_M}},
      {"Send Later", {Qt::Key_L}},         {"Remind me", {Qt::Key_R}},
  };
  for (const auto& command : registry().commands()) {
    SCOPED_TRACE(command->title().toStdString());
    std::vector<Qt::Key> keys;
    for (const auto& shortcut : command->shortcuts()) {
      keys.push_back(shortcut.trigger);
      // The caps shown are the command key and then the trigger, so "Find chat" with its two
      // triggers has two separate pairs.
      EXPECT_EQ(shortcut.displayKeys(), (std::vector<Qt::Key>{kCommandKey, shortcut.trigger}));
    }
    const auto found = triggers.find(command->title());
    // A command missing from the table must have no shortcuts, so one that gains a shortcut fails
    // here until it is listed.
    EXPECT_EQ(keys, found == triggers.end() ? std::vector<Qt::Key>{} : found->second);
  }
  const CommandShortcutActivator markDone{Qt::Key_E};
  EXPECT_EQ(keyLabel(markDone.displayKeys()[0]), "⌘");
  EXPECT_EQ(keyLabel(markDone.displayKeys()[1]), "E");
  EXPECT_TRUE(markDone.matches(QKeyEvent(QEvent::KeyPress, Qt::Key_E, kCommandModifier)));
  // Modifiers must match exactly: the key alone is refused, and so is the shortcut with Shift
  // added.
  EXPECT_FALSE(markDone.matches(QKeyEvent(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier)));
  EXPECT_FALSE(markDone.matches(
      QKeyEvent(QEvent::KeyPress, Qt::Key_E, kCommandModifier | Qt::ShiftModifier)));
  // A key held down repeats, and the repeats must not run the command again.
  EXPECT_FALSE(markDone.matches(
      QKeyEvent(QEvent::KeyPress, Qt::Key_E, kCommandModifier, QString(), /*autorep=*/true)));
}

TEST_F(RegistryTest, FilterMatchesTitlesAndAlternativeTitlesAndShowsTheMatchingOne) {
  // `titles` holds the main titles of the matching commands and `rows` the texts shown for them.
  // They differ when an alternative title matched: "schedule" finds "Send Later" and shows
  // "Schedule message".
  struct Case {
    QString typed;
    QStringList titles;
    QStringList rows;
  };
  // The upper-case "SUPPORT" proves that case is ignored. The expected lists also fix the order,
  // which is the registry's.
  const std::vector<Case> cases = {
      {"schedule", {"Send Later"}, {"Schedule message"}},
      {"mute", {"Mute/Unmute chat", "Mute chat until"}, {"Mute/Unmute chat", "Mute chat until"}},
      {"notifications",
       {"Mute/Unmute chat", "Mute chat until"},
       {"Turn on/off notifications", "Turn off notifications until"}},
      {"SUPPORT", {"Contact Us"}, {"Talk to Support"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    QStringList titles, rows;
    for (const auto& command : registry().commands()) {
      if (!commandMatches(*command, c.typed)) continue;
      titles << command->title();
      rows << commandRowText(*command, c.typed);
    }
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(rows, c.rows);
  }
  // Empty text filters nothing out, so all twenty commands match.
  int all = 0;
  for (const auto& command : registry().commands()) all += commandMatches(*command, "") ? 1 : 0;
  EXPECT_EQ(all, 20);
}

TEST_F(RegistryTest, MarkChatDoneRunsOnceOnTheFocusedChatAndNotWithoutOne) {
  startModules();
  auto& markDone = command<MarkChatDoneCommand>();
  // Without a focused chat the question stays open, so the call returns false and nothing is sent.
  EXPECT_FALSE(markDone.runIfPossible());
  pumpEvents();
  EXPECT_TRUE(received<core::MarkChatDone>().empty());

  const auto dialog = imessage->makeDialog("a", "Alice");
  registry().initialCommandDataRepository().dialog = dialog;
  EXPECT_TRUE(markDone.runIfPossible());
  waitUntil([&] { return !received<core::MarkChatDone>().empty(); });
  // A second event, had the command sent one, gets the chance to arrive before the count is
  // checked.
  pumpEvents();
  ASSERT_EQ(received<core::MarkChatDone>().size(), 1u);
  EXPECT_EQ(received<core::MarkChatDone>()[0]->dialogId, dialog->id());
}

TEST_F(RegistryTest, OpenChatAndFindChatNeverTakeTheFocusedChatOrInbox) {
  auto& data = registry().initialCommandDataRepository();
  data.dialog = imessage->makeDialog("a", "Alice");
  data.splitInbox = features::SplitInboxModel{.id = 1, .name = "Work"};
  // A chat is in the context, but this command does not accept prefilled values, so its question
  // stays open.
  EXPECT_FALSE(command<OpenChatCommand>().runIfPossible());
  EXPECT_TRUE(command<OpenChatCommand>().selectedSuggestions().value().empty());
  EXPECT_TRUE(command<FindChatCommand>().runIfPossible());  // no parameters: runs
  // Waiting for this event also gives the bus time to deliver anything the refused "Open chat"
  // might have sent.
  waitUntil([&] { return !received<core::FocusSearch>().empty(); });
  EXPECT_TRUE(received<core::FocusChat>().empty());
}

// An id of a compose draft, as the compose feature makes them.
class ComposeId : public core::ObjectId<ComposeId, qint64> {
 public:
  static constexpr const char* kIdentifier = "compose";
  static constexpr core::MessengerId kMessengerId = core::MessengerId::unknown;
  static QString nativeToString(qint64 id) { return QString::number(id); }
  // Undoes nativeToString(): 7 becomes "7" and then 7 again. Text that is not a number gives 0, as
  // toLongLong() does.
  static qint64 nativeFromString(const QString& text) { return text.toLongLong(); }
  using ObjectId::ObjectId;
};

TEST_F(RegistryTest, AComposeDraftIsNeverPrefilled) {
  core::UnifiedDialogEntity::NotificationSettingsHolder settings;
  // The draft takes the place of a focused chat, so the command would run on it if it did not tell
  // the two apart.
  registry().initialCommandDataRepository().dialog = std::make_shared<core::UnifiedDialogEntity>(
      core::DialogFields{.messengerId = core::MessengerId::unknown,
                         .id = ComposeId(7),
                         .dialogType = core::DialogType::user,
                         .primaryInfo = std::make_shared<core::DefaultDialogPrimaryInfo>("new", false)},
      settings);
  EXPECT_FALSE(command<MarkChatDoneCommand>().runIfPossible());
  EXPECT_TRUE(command<MarkChatDoneCommand>().selectedSuggestions().value().empty());
}

TEST_F(RegistryTest, AValueOfAKindNoParameterTakesIsRefusedAndNothingIsStored) {
  auto& markDone = command<MarkChatDoneCommand>();
  // "Mark chat as Done" asks only for a chat, so a date fits none of its questions.
  const auto date = std::make_shared<DateSuggestion>("Tomorrow", QDateTime::currentDateTime(),
                                                     false, QDateTime::currentDateTime());
  // Written out in place of EXPECT_THROW so that the message can be checked as well.
  try {
    markDone.setInputParam(date);
    FAIL() << "accepted a date";
  } catch (const core::NotFoundError& e) {
    // The message names the kind of the refused value, which shows which suggestion found no
    // place.
    EXPECT_STREQ(e.what(), "No input param found for DateSuggestion");
  }
  // The refusal comes before anything is stored, so the command is as it was and can still be
  // answered.
  EXPECT_TRUE(markDone.selectedSuggestions().value().empty());
}

TEST_F(RegistryTest, ChoosingAParameterAgainReplacesItsValueInPlace) {
  auto& remind = command<RemindMeCommand>();
  const auto bob = std::make_shared<SelectParticipantSuggestion>(
      core::ParticipantEntity{.id = 1, .displayName = "Bob"});
  const auto ann = std::make_shared<SelectParticipantSuggestion>(
      core::ParticipantEntity{.id = 2, .displayName = "Ann"});
  const auto text = std::make_shared<StringInputSuggestion>("Remind me about: ", "pies");
  // The command asks for a participant, a text and a date. Only the first two are answered here,
  // so it never runs.
  remind.setInputParam(bob);
  remind.setInputParam(text);
  remind.setInputParam(ann);
  // Ann takes Bob's place at index 0 and is not added after the text, so the values keep the order
  // of the questions.
  EXPECT_EQ(remind.selectedSuggestions().value(), (SuggestionList{ann, text}));
  // Replacing an earlier answer does not move the command back: the date is still the next
  // question.
  EXPECT_EQ(remind.currentInputParam().value(), remind.dateInputParam);
}

TEST_F(RegistryTest, CompletionCallbacksSeeTheValuesThenTheCommandIsIdleAgain) {
  startModules();
  auto& markDone = command<MarkChatDoneCommand>();
  // Kept to show at the end that the command has returned to its first question.
  const auto firstParam = markDone.currentInputParam().value();
  // Switched off here so that the check after completion can show that prefill is switched on
  // again.
  markDone.disablePrefillParamsForNextRun();
  std::vector<QString> seen;
  // Reads the values from inside the callback, which works only if they are cleared after the
  // callbacks have run.
  markDone.addCompletedCallback([&] {
    for (const auto& s : markDone.selectedSuggestions().value()) seen.push_back(s->title());
  });
  const auto removed = markDone.addCompletedCallback([&] { seen.push_back("removed"); });
  // The value returned by addCompletedCallback() identifies the callback, so only this one is
  // taken out and the others still run.
  markDone.removeCompletedCallback(removed);
  // While the callbacks are running, the command refuses new ones with a StateError.
  markDone.addCompletedCallback([&] {
    EXPECT_THROW(markDone.addCompletedCallback([] {}), core::StateError);
  });

  // Answering the only question completes the command within this call: the callbacks run, then
  // the values are cleared. The checks below therefore need no wait.
  markDone.setInputParam(std::make_shared<SelectChatSuggestion>(imessage->makeDialog("a", "Alice")));
  EXPECT_EQ(seen, std::vector<QString>{"Alice"});
  EXPECT_TRUE(markDone.selectedSuggestions().value().empty());
  EXPECT_EQ(markDone.currentInputParam().value(), firstParam);
  EXPECT_TRUE(markDone.prefillEnabled());
  // Callbacks are emptied after they ran.
  markDone.setInputParam(std::make_shared<SelectChatSuggestion>(imessage->makeDialog("b", "Bob")));
  EXPECT_EQ(seen, std::vector<QString>{"Alice"});
}

TEST_F(RegistryTest, DisabledPrefillLeavesTheFocusedChatAloneUntilTheNextReset) {
  auto& markDone = command<MarkChatDoneCommand>();
  registry().initialCommandDataRepository().dialog = imessage->makeDialog("a", "Alice");
  markDone.disablePrefillParamsForNextRun();
  // The chat is in the context, but with prefill off the command does not take it and its question
  // stays open.
  EXPECT_FALSE(markDone.runIfPossible());
  // dispose() brings the command back to its starting state and does not end its use: prefill is
  // on again, so the same call now succeeds.
  markDone.dispose();
  EXPECT_TRUE(markDone.runIfPossible());
}

TEST_F(RegistryTest, RemindMeStoresTheParticipantRowIdAsDecimalText) {
  auto& remind = command<RemindMeCommand>();
  const QDateTime due(QDate(2026, 12, 20), QTime(9, 0));
  remind.setInputParam(std::make_shared<SelectParticipantSuggestion>(
      core::ParticipantEntity{.id = 42, .displayName = "Ann"}));
  remind.setInputParam(std::make_shared<StringInputSuggestion>("Remind me about: ", " call back "));
  remind.setInputParam(std::make_shared<DateSuggestion>("Sunday", due, false, due));
  // The third answer completes the command, but the store is written later, so the test waits for
  // the entry.
  waitUntil([&] { return !remindersDs->added.empty(); });
  // The id 42 is stored as the text "42", and " call back " loses the spaces around it.
  EXPECT_EQ(remindersDs->added[0],
            (features::AddReminderDTO{.participantId = "42", .text = "call back", .date = due}));
}

TEST_F(RegistryTest, AFailingActionReachesTheUncaughtErrorHandlerAfterCompletion) {
  std::vector<std::string> failures;
  // The handler serves the whole process and refers to `failures` on this stack, so it has to be
  // removed before the test ends.
  core::setUncaughtErrorHandler([&](const std::string& context, std::exception_ptr error) {
    failures.push_back(context + ": " + core::describeError(error));
  });
  remindersDs->failure = "disk full";
  auto& remind = command<RemindMeCommand>();
  bool completed = false;
  remind.addCompletedCallback([&] { completed = true; });
  registry().initialCommandDataRepository().participant =
      core::ParticipantEntity{.id = 42, .displayName = "Ann"};
  // The participant comes from the context, but the text and the date are still open, so the
  // command does not run yet.
  EXPECT_FALSE(remind.runIfPossible());
  remind.setInputParam(std::make_shared<StringInputSuggestion>("Remind me about: ", "x"));
  // The last answer starts the action. Its failure must not come out of this call, as the caller
  // has only answered a question.
  EXPECT_NO_THROW(remind.setInputParam(std::make_shared<DateSuggestion>(
      "Later", QDateTime::currentDateTime(), false, QDateTime::currentDateTime())));
  // Completion means that every question was answered, not that the action worked, so the callback
  // runs despite the failing store.
  EXPECT_TRUE(completed);
  waitUntil([&] { return !failures.empty(); });
  core::setUncaughtErrorHandler({});
  // The context names the command by its title, and the text after it is the store's own error.
  EXPECT_EQ(failures, std::vector<std::string>{"command Remind me: disk full"});
}

TEST_F(RegistryTest, AddParticipantNoteWritesTheChosenTextForThePanelsParticipant) {
  registry().initialCommandDataRepository().participant =
      core::ParticipantEntity{.id = 5, .displayName = "Ann"};
  auto& note = command<AddParticipantNoteCommand>();
  // The participant is taken from the context and only the note text is left to ask, as the next
  // check shows.
  EXPECT_FALSE(note.runIfPossible());
  EXPECT_EQ(note.currentInputParam().value(), note.noteInputParam);
  note.setInputParam(std::make_shared<StringInputSuggestion>("Note", "They love pies."));
  waitUntil([&] { return !notesDs->created.empty(); });
  // The participant's id 5 is passed to the store as the text "5".
  EXPECT_EQ(notesDs->created[0], (std::pair<QString, QString>{"5", "They love pies."}));
}

TEST_F(RegistryTest, MuteCommandsStoreTheToggleOrTheEndTime) {
  startModules();
  const auto dialog = imessage->makeDialog("a", "Alice");
  // The chat starts out muted, so the toggle must store `muted` as false.
  imessage->notificationSettings().addById(dialog->id(), {.dialogId = dialog->id(), .muted = true});
  registry().initialCommandDataRepository().dialog = dialog;
  ASSERT_TRUE(dialog->isMuted());
  EXPECT_TRUE(command<ToggleMuteChatCommand>().runIfPossible());

  const QDateTime until(QDate(2026, 12, 15), QTime(9, 0));
  // The chat is prefilled, but the end time is never in the context, so the command waits for it.
  EXPECT_FALSE(command<MuteUntilChatCommand>().runIfPossible());
  command<MuteUntilChatCommand>().setInputParam(
      std::make_shared<DateSuggestion>("Tomorrow", until, false, until));
  // Two updates are expected, the toggle first and the timed mute second, and the checks below
  // rely on that order.
  waitUntil([&] { return notificationFilter.updates.size() == 2; });
  EXPECT_EQ(notificationFilter.updates[0],
            (core::DialogNotificationSettings{.dialogId = dialog->id(), .muted = false}));
  // A timed mute is stored as an end time with `muted` left false, which keeps it apart from a
  // mute without an end.
  EXPECT_EQ(notificationFilter.updates[1],
            (core::DialogNotificationSettings{
                .dialogId = dialog->id(), .muted = false, .mutedUntil = until}));
}

TEST_F(RegistryTest, EventCommandsSendTheirEventOnEveryRun) {
  // `seen` tells whether both events of the command have arrived, and is used as the condition to
  // wait for.
  struct Case {
    BarCommand* command;
    std::function<bool()> seen;
  };
  const std::vector<Case> cases = {
      {&command<CreateComposeChatCommand>(),
       [&] {
         const auto got = received<core::CreateComposeChat>();
         // A compose started from this command names no participants, and the second run must not
         // differ.
         return got.size() == 2 && !got[1]->participants;
       }},
      {&command<ToggleFocusModeCommand>(),
       [&] { return received<core::ToggleFocusMode>().size() == 2; }},
      {&command<ShowAllChatsCommand>(),
       [&] {
         const auto got = received<core::ChangeUnreadFilter>();
         return got.size() == 2 && got[1]->filter == ChatsReadFilterTabType::all;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command->title().toStdString());
    EXPECT_TRUE(c.command->runIfPossible());
    // The second run shows that the command is reset after the first and does not stay finished.
    EXPECT_TRUE(c.command->runIfPossible());
    waitUntil(c.seen);
  }
  EXPECT_TRUE(command<ShowUnreadChatsCommand>().runIfPossible());
  // Two filter events came from the "show all" case above, so this one is the third and sits at
  // index 2.
  waitUntil([&] { return received<core::ChangeUnreadFilter>().size() == 3; });
  EXPECT_EQ(received<core::ChangeUnreadFilter>()[2]->filter, ChatsReadFilterTabType::unread);
}

TEST_F(RegistryTest, AppCommandsActOnTheSidebarTheWindowAndTheSupportAddress) {
  // The test compares with the state before the run, so it does not depend on whether the sidebar
  // starts shown or hidden.
  const bool sidebarWas = sidebar->sideBarEnabled().value();
  EXPECT_TRUE(command<ToggleSidebarCommand>().runIfPossible());
  EXPECT_EQ(sidebar->sideBarEnabled().value(), !sidebarWas);

  // The window is shown first, so that minimising it acts on a visible window.
  router.show();
  EXPECT_TRUE(command<MinimizeScreenCommand>().runIfPossible());
  EXPECT_TRUE(router.window()->isMinimized());

  EXPECT_TRUE(command<OpenSupportCommand>().runIfPossible());
  ASSERT_EQ(urlOpener.openedUrls().size(), 1);
  // The address is the supportEmail given to the registry, turned into a mailto link for the
  // opener to record.
  EXPECT_EQ(urlOpener.openedUrls()[0], QUrl("mailto:help@lumra.test"));
}

TEST_F(RegistryTest, OpenSettingsShowsTheSettingsOverThePage) {
  std::vector<std::string> failures;
  // Gathers the context of any error raised while the settings open or close, and the test expects
  // none.
  core::setUncaughtErrorHandler([&](const std::string& c, std::exception_ptr) { failures.push_back(c); });
  bool done = false;
  EXPECT_TRUE(command<OpenSettingsCommand>().runIfPossible());
  EXPECT_EQ(router.currentChild(), core::routing::kSettingsRoute);
  // The settings are shown as the outlet's dialog, so the root page stays in place under them.
  auto* outlet = router.currentWidget()->findChild<core::routing::RouterOutlet*>();
  QPointer<QWidget> settings = outlet->dialog();
  ASSERT_TRUE(settings);
  // `done` is set when the widget is really destroyed, which may be later than the return to the
  // chats.
  QObject::connect(settings.data(), &QObject::destroyed, [&] { done = true; });
  router.navigate(core::routing::kChatsRoute);
  waitUntil([&] { return done; });
  // Delivers what the closing left pending, so a late error is still caught before the handler is
  // removed.
  pumpEvents();
  core::setUncaughtErrorHandler({});
  EXPECT_TRUE(failures.empty());
}

}  // namespace
}  // namespace lumra::inbox::test
