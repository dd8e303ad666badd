/*
 * Drives AutocorrectTextFieldState through a TextBuffer, which reports its edits to the state,
 * while a ScriptedSpellCheck answers from a fixed table of words. The buffer's typing helpers and
 * press() wait until the state has finished processing, so the checks see settled text, caret and
 * popover. Tests about late answers bypass that wait by calling replace() directly, because a held
 * answer would keep the state busy. The last two tests use MacSpellCheckService instead, once over
 * Hunspell and once over a checker whose answer is held back.
 */
#include <gtest/gtest.h>

#include "autocorrect_fixture.h"
#include "conversation/text_fields/mac_spell_check_service.h"
#include "platform/spell_checker/hunspell_spell_checker.h"

namespace lumra::conversation {
namespace {

using Key = AutocorrectTextFieldState::Key;
using KeyResult = AutocorrectTextFieldState::KeyResult;
using testing::pumpEvents;
using testing::ScriptedSpellCheck;
using testing::TextBuffer;
using testing::waitUntil;

class AutocorrectTest : public ::testing::Test {
 protected:
  AutocorrectTest() {
    // Words missing from this table count as correct. The first guess is the one a finished word
    // is replaced with.
    spell.guesses = {{"teh", {"the", "tea"}},
                     {"Teh", {"the", "ten"}},
                     {"TEH", {"the"}},
                     {"iPhne", {"IPhone", "iPhone"}},
                     {"tehx", {"text"}},
                     {"ehx", {"ex"}},
                     {"wrod", {"word", "wood", "rod"}},
                     {"a", {"x"}}};
    // Closes the loop between the two: the state is built on the buffer, and the buffer calls the
    // state on each reported edit. It has to be set before the first edit, since the buffer does
    // not check for null.
    buffer.state = &state;
  }

  // Returns whether the state took the key or left it to the field, after waiting for the work
  // that the key started.
  KeyResult press(Key key, bool repeat = false) {
    const auto result = state.handleKey(key, repeat);
    buffer.settle();
    return result;
  }

  // `spell` and `buffer` are declared before `state`, which refers to both, so they are built
  // before it and destroyed after it.
  ScriptedSpellCheck spell;
  TextBuffer buffer;
  // A short popover delay keeps the tests quick; the order of events is the same.
  AutocorrectTextFieldState state{buffer, spell, std::chrono::milliseconds(1)};
};

// A space or punctuation mark finishes the word. Replacements follow the typed case, so "Teh" with
// the guess "the" becomes "The", and "TEH" becomes "THE".
TEST_F(AutocorrectTest, AFinishedMisspeltWordTakesTheBestSuggestionInItsOwnCase) {
  const struct {
    QString typed;
    QString expected;
  } cases[] = {
      {"teh ", "the "},   {"Teh,", "The,"},
      {"TEH.", "THE."},   {"iPhne ", "IPhone "},  // mixed case: the first suggestion as it is
      {"wrod?", "word?"},
  };
  for (const auto& c : cases) {
    buffer.clear();
    buffer.type(c.typed);
    EXPECT_EQ(buffer.text, c.expected) << c.typed.toStdString();
    EXPECT_EQ(buffer.caret, c.expected.size()) << c.typed.toStdString();
    EXPECT_FALSE(state.suggestionsShown());
  }
}

TEST_F(AutocorrectTest, BackspaceOffersTheRevertAndEnterKeepsTheTypedWordForGood) {
  buffer.type("teh ");
  ASSERT_EQ(buffer.text, "the ");
  // Deletes the space, which puts the caret back at the end of the corrected word; that is where
  // the revert is offered.
  buffer.backspace();
  ASSERT_TRUE(state.revertShown());
  ASSERT_TRUE(state.autocorrectContext());
  EXPECT_EQ(state.autocorrectContext()->typedWord, "teh");

  // Up moves the highlight onto the revert, so that Enter chooses it.
  EXPECT_EQ(press(Key::up), KeyResult::consumed);
  EXPECT_TRUE(state.revertHighlighted());
  EXPECT_EQ(press(Key::enter), KeyResult::consumed);
  waitUntil([&] { return !state.revertShown() && !state.autocorrectContext(); });
  // The space removed by the backspace is back as well: three letters and a space put the caret at
  // 4.
  EXPECT_EQ(buffer.text, "teh ");
  EXPECT_EQ(buffer.caret, 4);

  // Finishing the same word at the same place again leaves it alone.
  buffer.backspace();
  buffer.type(" ");
  EXPECT_EQ(buffer.text, "teh ");
  // Elsewhere it is still corrected.
  buffer.type("teh ");
  EXPECT_EQ(buffer.text, "teh the ");
}

TEST_F(AutocorrectTest, EscapeKeepsAWordWhileItGrowsAndForgetsItOnceItChanges) {
  buffer.type("teh");
  ASSERT_TRUE(state.suggestionsShown());
  EXPECT_EQ(state.suggestions(), QStringList({"the", "tea"}));
  EXPECT_EQ(press(Key::escape), KeyResult::consumed);
  EXPECT_FALSE(state.suggestionsShown());
  EXPECT_TRUE(buffer.focused);

  buffer.type("x");
  EXPECT_FALSE(state.suggestionsShown());
  // "tehx" begins with the kept "teh" and so counts as the same word still growing: the checker is
  // not even asked about it.
  EXPECT_FALSE(spell.asked.contains("tehx"));
  buffer.type(" ");
  EXPECT_EQ(buffer.text, "tehx ");

  // Deleting its first letter: the text there no longer begins with the kept word.
  buffer.moveCaret(1);
  buffer.backspace();
  // The text is now "ehx ", and position 3 is the end of its word, where suggestions can show
  // again.
  buffer.moveCaret(3);
  EXPECT_TRUE(state.suggestionsShown());
  EXPECT_EQ(state.suggestions(), QStringList({"ex"}));
}

TEST_F(AutocorrectTest, EmptyingTheTextOrPastingMoreThanThreeCharactersForgetsEveryKeptWord) {
  // Two ways to lose the kept words: emptying the buffer, and pasting " more", whose five
  // characters exceed the limit of three.
  const std::function<void()> forgetters[] = {
      [&] { buffer.clear(); },
      [&] { buffer.paste(" more"); },
  };
  for (const auto& forget : forgetters) {
    buffer.clear();
    buffer.type("teh");
    press(Key::escape);
    forget();
    buffer.moveCaret(static_cast<int>(buffer.text.size()));
    // `before` is empty in the first round and "teh more" in the second. The newly typed word is
    // corrected in both, while the earlier "teh" stays as it was.
    const auto before = buffer.text;
    buffer.type(" teh ");
    EXPECT_EQ(buffer.text, before + " the ");
  }
}

TEST_F(AutocorrectTest,
       WithoutSuggestionsWhileTypingNoPopoverShowsAndKeysPassYetWordsAreCorrected) {
  state.setSuggestionsWhileTyping(false);
  buffer.type("wrod");
  EXPECT_FALSE(state.suggestionsShown());
  // With no popover open there is nothing for these keys to act on, so the field has to receive
  // them.
  for (const auto key : {Key::up, Key::down, Key::left, Key::right, Key::enter})
    EXPECT_EQ(press(key), KeyResult::passed);
  buffer.type(" ");
  EXPECT_EQ(buffer.text, "word ");
}

TEST_F(AutocorrectTest, ArrowsWalkTheSuggestionsRoundAndEnterChoosesOne) {
  buffer.type("wrod");
  ASSERT_TRUE(state.suggestionsShown());
  // Before keyboard selection Left and Right move the caret.
  EXPECT_EQ(press(Key::right), KeyResult::passed);
  EXPECT_EQ(press(Key::up), KeyResult::consumed);
  EXPECT_EQ(state.selectedIndex(), 0);
  // The index wraps round the three guesses: left from 0 gives 2, and right from 2 gives 0. The
  // walk ends on 1, which is "wood".
  const struct {
    Key key;
    int selected;
  } walk[] = {{Key::left, 2}, {Key::left, 1}, {Key::right, 2}, {Key::right, 0}, {Key::right, 1}};
  for (const auto& step : walk) {
    EXPECT_EQ(press(step.key), KeyResult::consumed);
    EXPECT_EQ(state.selectedIndex(), step.selected);
  }
  EXPECT_EQ(press(Key::enter), KeyResult::consumed);
  EXPECT_EQ(buffer.text, "wood");
  EXPECT_EQ(buffer.caret, 4);
  EXPECT_FALSE(state.suggestionsShown());
}

TEST_F(AutocorrectTest, ASecondUpClosesAndAfterTheCloseIconEscapeLeavesTheField) {
  buffer.type("wrod");
  ASSERT_TRUE(state.suggestionsShown());
  press(Key::up);
  EXPECT_TRUE(state.suggestionsShown());
  press(Key::up);
  EXPECT_FALSE(state.suggestionsShown());

  // Leaving the end of the word and returning to it opens the popover again, ready for the second
  // way of closing it.
  buffer.moveCaret(3);
  buffer.moveCaret(4);
  ASSERT_TRUE(state.suggestionsShown());
  // Once closed this way, Escape has no popover to dismiss and takes the focus from the field
  // instead. While the popover is open, Escape closes it and leaves the focus alone.
  state.closeSuggestions();
  EXPECT_EQ(press(Key::escape), KeyResult::consumed);
  EXPECT_FALSE(buffer.focused);
  EXPECT_EQ(buffer.text, "wrod");
  // Without the focus Escape goes on outwards.
  EXPECT_EQ(press(Key::escape), KeyResult::passed);
}

TEST_F(AutocorrectTest, UndoPutsTheTypedWordBackWhereTheCorrectionNowStands) {
  buffer.type("teh ");
  ASSERT_EQ(buffer.text, "the ");
  buffer.moveCaret(0);
  buffer.type("oh ");
  ASSERT_EQ(buffer.text, "oh the ");

  // The correction was made at 0 to 3, but the three characters typed in front moved it to 3 to 6.
  // Undo must restore the word there, with the caret at its end, 6.
  EXPECT_EQ(press(Key::undo), KeyResult::consumed);
  EXPECT_EQ(buffer.text, "oh teh ");
  EXPECT_EQ(buffer.caret, 6);
  // Done once: a second undo goes to the field's own history.
  EXPECT_EQ(press(Key::undo), KeyResult::passed);
  // The restored word is kept from now on.
  buffer.moveCaret(static_cast<int>(buffer.text.size()));
  buffer.type("teh ");
  EXPECT_EQ(buffer.text, "oh teh teh ");
}

TEST_F(AutocorrectTest, AnUndoInTheFieldsHistoryThatRestoresTheTypedWordKeepsIt) {
  buffer.type("teh ");
  ASSERT_EQ(buffer.text, "the ");
  // The field's own undo of the correction step.
  buffer.text = "teh ";
  // The text was assigned directly, without a change report, so this call is what lets the state
  // notice that the typed word is back.
  state.onUndoHistoryChanged();
  EXPECT_FALSE(state.autocorrectContext());
  buffer.type("teh ");
  EXPECT_EQ(buffer.text, "teh teh ");
}

TEST_F(AutocorrectTest, AnAnswerForAnOlderWordIsNeverApplied) {
  spell.held = {"a"};
  // Uses replace() and not type(), because type() would wait for the state to settle, which it
  // can't do while the answer for "a" is held.
  buffer.replace(0, 0, "a", 1, false);
  waitUntil([&] { return spell.waiting("a"); });
  buffer.replace(1, 1, "b", 2, false);
  waitUntil([&] { return spell.asked.count("ab") == 2; });  // checked, then again for the popover
  // The old answer arrives after the newer word was checked. "ab" has no guesses, so a suggestion
  // seen below could come from "a" alone.
  spell.release("a");
  buffer.settle();
  EXPECT_TRUE(state.suggestions().isEmpty());
  EXPECT_FALSE(state.suggestionsShown());
  buffer.type(" ");
  EXPECT_EQ(buffer.text, "ab ");
}

TEST_F(AutocorrectTest, AfterDisposeNoAnswerOrDelayShowsAPopover) {
  spell.held = {"teh"};
  buffer.replace(0, 0, "teh", 3, false);
  waitUntil([&] { return spell.waiting("teh"); });
  state.dispose();
  spell.release("teh");
  // Runs events for 20 ms, well past the 1 ms popover delay, so a popover still scheduled would
  // have appeared by now.
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_FALSE(state.suggestionsShown());
  EXPECT_TRUE(state.suggestions().isEmpty());
}

TEST(AutocorrectWithHunspellTest, TheSystemCheckerCorrectsTehAndListsEveryMisspeltWord) {
  platform::HunspellSpellChecker checker;
  MacSpellCheckService service(checker);
  TextBuffer buffer;
  AutocorrectTextFieldState state(buffer, service, std::chrono::milliseconds(1));
  buffer.state = &state;
  buffer.type("teh ");
  EXPECT_EQ(buffer.text, "the ");
  EXPECT_EQ(buffer.caret, 4);

  // Ends are exclusive: "teh" covers 0 to 3 and "wrod" 8 to 12. The correct "cat" between them
  // gets no span.
  const auto spans = testing::await(service.fetchSpellCheckSuggestions(QLocale(), "teh cat wrod"));
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(std::pair(spans[0].start, spans[0].end), std::pair(0, 3));
  EXPECT_EQ(spans[0].suggestions.value(0), "the");
  EXPECT_EQ(std::pair(spans[1].start, spans[1].end), std::pair(8, 12));
  EXPECT_TRUE(spans[1].suggestions.contains("word"));
}

// The checker's answer may come back after the app signed out or restarted: the service has gone
// and its checker may have too, so nothing asks it again.
TEST(MacSpellCheckServiceTest, AnAnswerArrivingAfterTheServiceWentAsksTheCheckerNothingMore) {
  // Holds back the spelling check until the test completes it, while guesses would be answered at
  // once. Both count their calls.
  struct HeldChecker final : platform::SpellChecker {
    core::Completer<platform::SpellingRange> misspelt;
    int calls = 0;
    QCoro::Task<platform::SpellingRange> checkSpelling(QString, int, QString) override {
      ++calls;
      co_return co_await misspelt.wait();
    }
    QCoro::Task<QStringList> guesses(QString, platform::SpellingRange, QString) override {
      ++calls;
      co_return QStringList{"the"};
    }
    QString languageForLocale(const QLocale&) const override { return "en_US"; }
  } checker;
  auto service = std::make_unique<MacSpellCheckService>(checker);
  bool ended = false;
  // The lambda is kept in a named variable because its coroutine reads the captures after
  // resuming; a temporary would be gone by then.
  const auto fetch = [&]() -> QCoro::Task<> {
    co_await service->fetchSpellCheckSuggestions(QLocale(), "teh");
    ended = true;
  };
  auto fetching = fetch();
  waitUntil([&] { return checker.calls == 1; });
  // Destroys the service while its request is suspended. The range completed next reports a
  // misspelling, which would normally lead to a request for guesses, so a count still at 1 shows
  // that none was made.
  service.reset();
  checker.misspelt.complete({0, 3});
  // The abandoned request must still finish, or whoever awaits it would hang.
  waitUntil([&] { return ended; });
  EXPECT_EQ(checker.calls, 1);
}

}  // namespace
}  // namespace lumra::conversation
