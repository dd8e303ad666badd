/*
 * Drives the message input as a user would, with key and mouse events sent to a window, and checks
 * arrow keys, autocorrection, spelling cards and underlines; plain tests of the send buttons, the
 * search field and the note field follow. The window is a KeyRecorder, so a key that the editor
 * passes on ends up in its list. The input tests script the spell checker, except for one that
 * runs over Hunspell. Checking is asynchronous, so typing settles after each letter and cards and
 * underlines are waited for.
 */
#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include "autocorrect_fixture.h"
#include "conversation/text_fields/input_buttons.h"
#include "conversation/text_fields/mac_spell_check_service.h"
#include "conversation/text_fields/new_message_input_widget.h"
#include "conversation/text_fields/note_text_field.h"
#include "conversation/text_fields/spell_check_highlighter.h"
#include "conversation/text_fields/spell_check_popovers.h"
#include "core/settings/app_settings_repository.h"
#include "core/ui/context_menu.h"
#include "core/ui/search_text_field.h"
#include "features/feature_fixture.h"
#include "key_recorder.h"
#include "platform/spell_checker/hunspell_spell_checker.h"

namespace lumra::conversation {
namespace {

using testing::pumpEvents;
using testing::waitUntil;

class MessageInputTest : public ::testing::Test {
 protected:
  MessageInputTest() {
    // The tests see "teh" replaced by its single guess once a space follows. "wrod" has two
    // guesses, so its card offers a choice.
    spell.guesses = {{"teh", {"the"}}, {"wrod", {"word", "wood"}}};
    (new QVBoxLayout(&window))->setContentsMargins(0, 0, 0, 0);
    window.resize(480, 240);
  }

  // Sets `input` and `send`, which the helpers below read, so it comes first in a test. The
  // window's layout takes the input over, and the window deletes it.
  NewMessageInputWidget& makeInput(bool enabled = true) {
    send = new SendMessageButton(true, [this] { ++sent; });
    input = new NewMessageInputWidget(settings, spell, enabled, send);
    window.layout()->addWidget(input);
    showWindow();
    return *input;
  }
  void showWindow() {
    window.show();
    window.activateWindow();
    // Key events go to the window and reach the editor through the focus, which needs an active
    // window.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  // Waits until the autocorrect logic has caught up with the field.
  void settle() {
    // Reads `input`, so a test that leaves it null can use neither this nor type().
    waitUntil([&] { return !input->field().state().isProcessing(); });
  }
  // Keys go through the window, as the user's do: to whatever has the focus.
  void press(int key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(window.windowHandle(), Qt::Key(key), modifiers);
  }
  // Settles after each letter, so that a correction is in the text before the next key arrives.
  // Only Latin-1 characters work, as each is sent as a single byte.
  void type(const QString& text) {
    for (const auto c : text) {
      QTest::keyClick(window.windowHandle(), c.toLatin1());
      settle();
    }
  }
  // `at` is in the widget's own coordinates. The click goes to the window, so whatever lies on top
  // at that point receives it, as with a real mouse.
  void click(QWidget& widget, QPoint at) {
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, widget.mapTo(&window, at));
  }
  bool cardShown() { return input->field().suggestionsView() || input->field().revertView(); }

  testing::AppDatabaseFixture database;
  testing::AnalyticsCapture analytics;
  QSettings preferences{database.dir.file("preferences.ini"), QSettings::IniFormat};
  core::AppSettingsRepository settings{preferences, *analytics.analytics};
  testing::ScriptedSpellCheck spell;
  // Declared after the settings and the spell checker, so it is destroyed before them, together
  // with the inputs that were given both.
  KeyRecorder window;
  NewMessageInputWidget* input = nullptr;
  SendMessageButton* send = nullptr;
  int sent = 0;
};

// In "one\ntwo\nthree" the lines start at 0, 4 and 8: caret 5 is in the middle line and neither
// key leaves, caret 1 lets only Up out and caret 10 only Down. An empty text is first and last
// line at once, so both keys leave.
TEST_F(MessageInputTest, UpAndDownLeaveTheFieldOnlyFromTheFirstAndLastLine) {
  auto& field = makeInput();
  auto& editor = field.editor();
  editor.setFocus();
  const struct {
    QString text;
    int caret;
    bool upPasses;
    bool downPasses;
  } cases[] = {
      {"", 0, true, true},
      {"\nabc", 4, false, true},  // the caret's line starts at 1
      {"\nabc", 0, true, false},
      {"one\ntwo\nthree", 5, false, false},
      {"one\ntwo\nthree", 1, true, false},
      {"one\ntwo\nthree", 10, false, true},
  };
  for (const auto& c : cases) {
    editor.setPlainText(c.text);
    auto cursor = editor.textCursor();
    cursor.setPosition(c.caret);
    editor.setTextCursor(cursor);
    settle();
    for (const auto& [key, passes] :
         {std::pair(Qt::Key_Up, c.upPasses), std::pair(Qt::Key_Down, c.downPasses)}) {
      window.keys.clear();
      // Up may have moved the caret, so it is put back before Down is tried. `cursor` is a copy
      // that does not follow the editor's own.
      editor.setTextCursor(cursor);
      press(key);
      EXPECT_EQ(!window.keys.empty(), passes)
          << c.text.toStdString() << " @" << c.caret << " " << (key == Qt::Key_Up ? "up" : "down");
    }
  }
}

// The field is empty when the arrows are pressed, the very case in which both leave without
// `keepArrowKeys`.
TEST_F(MessageInputTest, WithKeepArrowKeysUpAndDownNeverLeaveAndPlainEnterGoesToTheChatView) {
  // Built without makeInput(), so `input` stays null and this test uses press() only.
  auto* kept = new MessageInputWidget(settings, spell, {.keepArrowKeys = true});
  window.layout()->addWidget(kept);
  showWindow();
  kept->editor().setFocus();
  for (const auto key : {Qt::Key_Up, Qt::Key_Down}) press(key);
  EXPECT_TRUE(window.keys.empty());

  press(Qt::Key_A);
  press(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(kept->editor().toPlainText(), "a\n");
  // Leaves only the plain Enter to be recorded. It reaches the parent and adds no line, whereas
  // Shift+Enter added one.
  window.keys.clear();
  press(Qt::Key_Return);
  EXPECT_EQ(window.keys, std::vector<int>{Qt::Key_Return});
  EXPECT_EQ(kept->editor().toPlainText(), "a\n");
}

TEST_F(MessageInputTest, ADisabledInputIsFaintAndDeafToClicksYetTakesTypingWhileFocused) {
  auto& field = makeInput();
  // Gives the focus somewhere else to go, so that a click on the disabled input has a focus to win
  // back.
  auto* other = new QLineEdit(&window);
  window.layout()->addWidget(other);
  other->show();
  field.editor().setFocus();
  // Disabling does not take the focus away, so the key pressed next still lands in the text.
  field.setInputEnabled(false);
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(field.field().graphicsEffect());
  ASSERT_TRUE(effect);
  EXPECT_DOUBLE_EQ(effect->opacity(), 0.5);
  press(Qt::Key_A);
  EXPECT_EQ(field.editor().toPlainText(), "a");

  other->setFocus();
  // The same point is clicked while disabled and while enabled, so the two results differ by that
  // state alone.
  const auto point = field.editor().viewport()->mapTo(&window, QPoint(5, 5));
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, point);
  EXPECT_FALSE(field.editor().hasFocus());

  field.setInputEnabled(true);
  // The effect is removed altogether rather than set to full opacity.
  EXPECT_FALSE(field.field().graphicsEffect());
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, point);
  EXPECT_TRUE(field.editor().hasFocus());
}

TEST_F(MessageInputTest, TurningAutomaticCorrectionOffReachesAnOpenInput) {
  auto& field = makeInput();
  field.editor().setFocus();
  type("teh ");
  EXPECT_EQ(field.editor().toPlainText(), "the ");
  // Changes the setting while the field is open: the earlier correction stays and the next "teh"
  // is left alone.
  settings.setCorrectSpellingAutomatically(false);
  type("teh ");
  EXPECT_EQ(field.editor().toPlainText(), "the teh ");
  EXPECT_FALSE(field.field().switches().automaticCorrection);
  settings.setCheckGrammarWithSpelling(false);
  // With both settings off, the open field has no highlighter left.
  EXPECT_FALSE(field.field().highlighter());
}

TEST_F(MessageInputTest, TheFieldShowsSuggestionsUnderTheWordAndTheUndoChordTakesACorrectionBack) {
  auto& field = makeInput();
  auto& editor = field.editor();
  editor.setFocus();
  type("wrod");
  waitUntil([&] { return field.field().suggestionsView() != nullptr; });
  auto* card = field.field().suggestionsView();
  // A new cursor stands at position 0, which is where the word starts.
  QTextCursor start(editor.document());
  const auto word = editor.viewport()->mapTo(&window, editor.cursorRect(start).bottomLeft());
  const auto top = card->mapTo(&window, QPoint(0, 0));
  // QRect's bottom is the last row inside the rectangle, so one is added to measure the gap from
  // the first row below the line.
  EXPECT_EQ(top.y() - (word.y() + 1), AutocorrectTextField::kPopoverGap);
  EXPECT_EQ(top.x(), word.x());
  // Items count from 0, so this is the second guess, "wood".
  click(*card, card->itemRect(1).center());
  EXPECT_EQ(editor.toPlainText(), "wood");
  settle();

  editor.clear();
  type("teh ");
  ASSERT_EQ(editor.toPlainText(), "the ");
  type("z");
  EXPECT_EQ(editor.toPlainText(), "the z");  // a plain z is typed
  // Takes back the correction although a letter was typed after it, and keeps that letter.
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(editor.toPlainText(), "teh z");
}

// Up highlights the card's choice and Return takes it. The text ends as "teh " with its space,
// although Backspace was pressed, and neither key reaches the window.
TEST_F(MessageInputTest, BackspaceAfterACorrectionOpensTheRevertCard) {
  auto& field = makeInput();
  auto& editor = field.editor();
  editor.setFocus();
  type("teh ");
  press(Qt::Key_Backspace);
  waitUntil([&] { return field.field().revertView() != nullptr; });
  press(Qt::Key_Up);
  EXPECT_TRUE(field.field().revertView()->highlighted());
  press(Qt::Key_Return);
  waitUntil([&] { return field.field().revertView() == nullptr; });
  EXPECT_EQ(editor.toPlainText(), "teh ");
  EXPECT_TRUE(window.keys.empty());
}

TEST_F(MessageInputTest, WhileASpellingCardShowsTheFieldKeepsTheKeysAndClicksGoThrough) {
  auto& field = makeInput();
  auto& editor = field.editor();
  editor.setFocus();
  const struct {
    const char* name;
    QString typed;  // ending in a space, then Backspace: the revert card; else the suggestions
    // Pressed one by one while the card is open. In the second case Up enters the card, Right
    // moves on to the second guess and Return takes it, which gives "wood".
    std::vector<int> keys;
    bool clickSend;
    QString text;
    // False leaves the card unchecked; it does not say that one stays.
    bool restsWithoutCard;
  } cases[] = {
      {"a letter is typed", "wrod", {Qt::Key_S}, false, "wrods", true},
      {"the keyboard chooses",
       "wrod",
       {Qt::Key_Up, Qt::Key_Right, Qt::Key_Return},
       false,
       "wood",
       true},
      // Away and back: the kept word stays without a card.
      {"escape keeps the word",
       "wrod",
       {Qt::Key_Escape, Qt::Key_Left, Qt::Key_Right},
       false,
       "wrod",
       true},
      {"enter reverts", "teh ", {Qt::Key_Return}, false, "teh ", false},
      {"send takes one click", "wrod", {}, true, "wrod", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    editor.clear();
    // Lets the previous case's state run out, so that its card is not taken for the new one.
    settle();
    type(c.typed);
    if (c.typed.endsWith(' ')) {
      press(Qt::Key_Backspace);
      waitUntil([&] { return field.field().revertView() != nullptr; });
    } else {
      waitUntil([&] { return field.field().suggestionsView() != nullptr; });
    }
    // Only keys pressed while the card is open count, so those from the typing are dropped.
    window.keys.clear();
    sent = 0;
    for (const int key : c.keys) {
      press(key);
      settle();
    }
    // A single click has to reach the button; it must not be used up by closing the card.
    if (c.clickSend) click(*send, send->rect().center());
    settle();
    EXPECT_EQ(editor.toPlainText(), c.text);
    EXPECT_TRUE(window.keys.empty());  // nothing reached the chat view
    EXPECT_EQ(sent, c.clickSend ? 1 : 0);
    EXPECT_TRUE(editor.hasFocus());
    if (c.restsWithoutCard) {
      EXPECT_FALSE(cardShown());
    }
  }
}

// A chat's input sits at the window's foot, with less room below its line than a card needs:
// the card opens above the word, not over it.
TEST_F(MessageInputTest, AtTheWindowsFootTheSuggestionCardOpensAboveItsWord) {
  auto& field = makeInput();
  auto& editor = field.editor();
  // Taken out of the layout, which would otherwise set its own geometry over the one given below.
  window.layout()->removeWidget(input);
  const int roomBelow = 12;
  const int lineBottom = editor.viewport()->mapTo(input, editor.cursorRect().bottomLeft()).y();
  input->setGeometry(0, window.height() - lineBottom - roomBelow, window.width(), input->height());
  editor.setFocus();
  type("wrod");
  waitUntil([&] { return field.field().suggestionsView() != nullptr; });
  const QRect caret = editor.cursorRect();
  const QRect line(editor.viewport()->mapTo(&window, caret.topLeft()), caret.size());
  const QWidget* card = field.field().suggestionsView();
  const QRect shown(card->mapTo(&window, QPoint()), card->size());
  EXPECT_LE(shown.bottom(), line.top());
  // Opening upwards must not push the card out of the window either.
  EXPECT_TRUE(window.rect().contains(shown));
}

TEST_F(MessageInputTest, BuiltInSpellCheckingUnderlinesTheMisspeltWords) {
  auto& field = makeInput();
  field.editor().setPlainText("so wrod it is");
  auto* highlighter = field.field().highlighter();
  ASSERT_TRUE(highlighter);
  // The answer is an empty optional until the word has been checked, so the wait is for any
  // verdict.
  waitUntil([&] { return highlighter->isMisspelled("wrod").has_value(); });
  // Collects start and length of each spelling underline from the first block's layout, counted
  // from the start of the block.
  const auto underlined = [&] {
    std::vector<std::pair<int, int>> ranges;
    for (const auto& range : field.editor().document()->firstBlock().layout()->formats())
      if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
        ranges.emplace_back(range.start, range.length);
    return ranges;
  };
  // Waited for separately, as the verdict may be known before the underline is drawn.
  waitUntil([&] { return !underlined().empty(); });
  // "wrod" follows "so ", so it starts at 3 and is 4 long.
  EXPECT_EQ(underlined(), (std::vector<std::pair<int, int>>{{3, 4}}));
  // False, not an empty optional: the word was checked and found right.
  EXPECT_EQ(highlighter->isMisspelled("so"), false);
}

// Over the system's checker, as the app runs: times and the messengers' names are left as typed.
TEST_F(MessageInputTest, TimesAndMessengerNamesStayAsTypedAndUnderlineNothing) {
  platform::HunspellSpellChecker checker;
  MacSpellCheckService system(checker);
  // Sets `input` by hand, because type() and settle() read it.
  input = new NewMessageInputWidget(settings, system, true, new SendMessageButton(true, [] {}));
  window.layout()->addWidget(input);
  showWindow();
  input->editor().setFocus();
  // The finished typo is corrected and the unfinished one underlined: the checker saw the line.
  type("Booked for 7pm on WhatsApp and iMessage, teh wrod");
  // The space after "teh" finishes that word, so it is corrected; nothing follows "wrod", so it
  // stays and is underlined.
  const QString expected = "Booked for 7pm on WhatsApp and iMessage, the wrod";
  waitUntil([&] { return input->editor().toPlainText() == expected; });
  const auto underlined = [&] {
    std::vector<std::pair<int, int>> ranges;
    for (const auto& range : input->editor().document()->firstBlock().layout()->formats())
      if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
        ranges.emplace_back(range.start, range.length);
    return ranges;
  };
  waitUntil([&] { return !underlined().empty(); });
  // Lets pending work finish and then compares the text again, so that a late correction would be
  // caught.
  settle();
  EXPECT_EQ(input->editor().toPlainText(), expected);
  // The text has 49 characters, so the last word starts at 45. One range alone means that "7pm",
  // "WhatsApp" and "iMessage" carry no underline.
  EXPECT_EQ(underlined(), (std::vector<std::pair<int, int>>{{int(expected.size()) - 4, 4}}));
}

// 15:07 shows on the 12-hour clock as 3:07 PM, and only `ifNoReply` adds its condition.
TEST(SendButtonsTest, TheSendLaterTooltipNamesTheTimeAndTheCondition) {
  const QDateTime at(QDate(2026, 3, 5), QTime(15, 7));
  EXPECT_EQ(SendMessageLaterButton::tooltipText(at, core::SendLaterMessageType::ifNoReply),
            "Send later at Mar 5 at 3:07 PM (if no reply)");
  EXPECT_EQ(SendMessageLaterButton::tooltipText(at, core::SendLaterMessageType::regardless),
            "Send later at Mar 5 at 3:07 PM");
}

TEST(SendButtonsTest, SendNowAndPressesWorkOnlyWhileEnabled) {
  for (const bool enabled : {true, false}) {
    int pressed = 0;
    int sentNow = 0;
    SendMessageLaterButton later(
        enabled, [&] { ++pressed; }, [&] { ++sentNow; }, QDateTime::currentDateTime(),
        core::SendLaterMessageType::regardless);
    SendMessageButton send(enabled, [&] { ++pressed; });
    EXPECT_EQ(later.contextMenu().isMenuEnabled(), enabled);
    ASSERT_EQ(later.contextMenu().items().size(), 1u);
    EXPECT_EQ(later.contextMenu().items().front().label, "Send Now");
    // Calls the item directly, past the menu's enabled state, so it sends in both rounds. While
    // disabled, it is the menu that keeps the item out of reach.
    later.contextMenu().items().front().onSelected();
    EXPECT_EQ(sentNow, 1);
    QTest::mouseClick(&later.button(), Qt::LeftButton);
    QTest::mouseClick(&send, Qt::LeftButton);
    // Both buttons share the counter, so one click on each makes two.
    EXPECT_EQ(pressed, enabled ? 2 : 0);
  }
}

TEST(PlainTextFieldsTest, TheSearchPlaceholderGivesWayToTextAndReturnsWhenCleared) {
  auto* placeholder = new QLabel("Search");
  core::ui::SearchTextField search(placeholder, nullptr, false);
  search.show();
  EXPECT_TRUE(search.lineEdit().text().isEmpty());
  EXPECT_TRUE(placeholder->isVisible());
  QTest::keyClick(&search.lineEdit(), 'a');
  EXPECT_FALSE(placeholder->isVisible());
  QTest::keyClick(&search.lineEdit(), Qt::Key_Backspace);
  EXPECT_TRUE(placeholder->isVisible());
  // The field is empty again, so the whole text can be compared: two hyphens become a dash, a
  // quote after a space opens and one after a letter closes.
  QTest::keyClicks(&search.lineEdit(), "a--b \"c\"");
  EXPECT_EQ(search.lineEdit().text(), QString::fromUtf8("a\u2014b \u201Cc\u201D"));
}

TEST(PlainTextFieldsTest, ANoteStopsAtAThousandCharactersAndScrollsBeyondTenLines) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* note = new NoteTextField(QFont(), nullptr);
  column->addWidget(note);
  column->addStretch();
  window.resize(300, 600);
  window.show();
  auto& editor = note->editor();
  editor.insertPlainText(QString(995, 'a'));
  // After 995 characters only five of these nine keys fit, so the text stops at 1000 and ends in
  // "bcdef".
  QTest::keyClicks(&editor, "bcdefghij");
  EXPECT_EQ(editor.toPlainText().size(), NoteTextField::kMaxLength);
  EXPECT_TRUE(editor.toPlainText().endsWith("bcdef"));

  // The height follows through the layout, a pass after the text.
  const auto shownHeight = [&](const QString& text) {
    editor.setPlainText(text);
    pumpEvents();
    return editor.height();
  };
  const int oneLine = shownHeight("one");
  const int tenLines = shownHeight(QStringList(NoteTextField::kMaxLines, "line").join('\n'));
  // Ten lines are compared with only five times one line, as any fixed margins count once in each
  // height.
  EXPECT_GT(tenLines, oneLine * 5);
  // Twenty line breaks make 21 lines, yet the height stays that of ten and the rest is scrolled.
  EXPECT_EQ(shownHeight(QString("line\n").repeated(20)), tenLines);
  EXPECT_GT(editor.verticalScrollBar()->maximum(), 0);
}

TEST(PlainTextFieldsTest, ANoteWrittenBeforeItIsShownShowsEveryWrappedLineAtOnce) {
  const auto text = QString("word ").repeated(40);
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* note = new NoteTextField(QFont(), nullptr);
  column->addWidget(note);
  column->addStretch();
  // Set before the window has its size, so the width at which the text wraps is not yet settled.
  note->editor().setPlainText(text);
  window.resize(240, 400);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  pumpEvents();
  const int firstDisplay = note->editor().height();

  note->editor().setPlainText(text);  // refitted over the editor's own, now current, layout
  pumpEvents();
  EXPECT_EQ(firstDisplay, note->editor().height());
  // Rules out that both heights agree merely because both missed the wrapping.
  EXPECT_GT(firstDisplay, 3 * QFontMetrics(QFont()).lineSpacing());
}

}  // namespace
}  // namespace lumra::conversation
