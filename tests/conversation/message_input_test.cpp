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
#include "conversation/text_fields/new_message_input_widget.h"
#include "conversation/text_fields/note_text_field.h"
#include "conversation/text_fields/spell_check_highlighter.h"
#include "conversation/text_fields/spell_check_popovers.h"
#include "core/settings/app_settings_repository.h"
#include "core/ui/context_menu.h"
#include "core/ui/search_text_field.h"
#include "features/feature_fixture.h"
#include "key_recorder.h"

namespace lumra::conversation {
namespace {

using testing::pumpEvents;
using testing::waitUntil;

class MessageInputTest : public ::testing::Test {
 protected:
  MessageInputTest() {
    spell.guesses = {{"teh", {"the"}}, {"wrod", {"word", "wood"}}};
    (new QVBoxLayout(&window))->setContentsMargins(0, 0, 0, 0);
    window.resize(480, 240);
  }

  NewMessageInputWidget& makeInput(bool enabled = true) {
    input = new NewMessageInputWidget(settings, spell, enabled, new SendMessageButton(true, [] {}));
    window.layout()->addWidget(input);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    return *input;
  }

  // Waits until the autocorrect logic has caught up with the field.
  void settle() {
    waitUntil([&] { return !input->field().state().isProcessing(); });
  }
  void type(const QString& text) {
    for (const auto c : text) {
      QTest::keyClick(&input->editor(), c.toLatin1());
      settle();
    }
  }

  testing::AppDatabaseFixture database;
  testing::AnalyticsCapture analytics;
  QSettings preferences{database.dir.file("preferences.ini"), QSettings::IniFormat};
  core::AppSettingsRepository settings{preferences, *analytics.analytics};
  testing::ScriptedSpellCheck spell;
  KeyRecorder window;
  NewMessageInputWidget* input = nullptr;
};

TEST_F(MessageInputTest, UpAndDownLeaveTheFieldOnlyFromTheFirstAndLastLine) {
  auto& field = makeInput();
  auto& editor = field.editor();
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
      editor.setTextCursor(cursor);
      QTest::keyClick(&editor, key);
      EXPECT_EQ(!window.keys.empty(), passes)
          << c.text.toStdString() << " @" << c.caret << " " << (key == Qt::Key_Up ? "up" : "down");
    }
  }
}

TEST_F(MessageInputTest, WithKeepArrowKeysUpAndDownNeverLeaveAndPlainEnterGoesToTheChatView) {
  auto* kept = new MessageInputWidget(settings, spell, {.keepArrowKeys = true});
  window.layout()->addWidget(kept);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  for (const auto key : {Qt::Key_Up, Qt::Key_Down}) QTest::keyClick(&kept->editor(), key);
  EXPECT_TRUE(window.keys.empty());

  QTest::keyClick(&kept->editor(), 'a');
  QTest::keyClick(&kept->editor(), Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(kept->editor().toPlainText(), "a\n");
  window.keys.clear();
  QTest::keyClick(&kept->editor(), Qt::Key_Return);
  EXPECT_EQ(window.keys, std::vector<int>{Qt::Key_Return});
  EXPECT_EQ(kept->editor().toPlainText(), "a\n");
}

TEST_F(MessageInputTest, ADisabledInputIsFaintAndDeafToClicksYetTakesTypingWhileFocused) {
  auto& field = makeInput();
  auto* other = new QLineEdit(&window);
  window.layout()->addWidget(other);
  other->show();
  field.editor().setFocus();
  field.setInputEnabled(false);
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(field.field().graphicsEffect());
  ASSERT_TRUE(effect);
  EXPECT_DOUBLE_EQ(effect->opacity(), 0.5);
  QTest::keyClick(&field.editor(), 'a');
  EXPECT_EQ(field.editor().toPlainText(), "a");

  other->setFocus();
  const auto point = field.editor().viewport()->mapTo(&window, QPoint(5, 5));
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, point);
  EXPECT_FALSE(field.editor().hasFocus());

  field.setInputEnabled(true);
  EXPECT_FALSE(field.field().graphicsEffect());
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, point);
  EXPECT_TRUE(field.editor().hasFocus());
}

TEST_F(MessageInputTest, TurningAutomaticCorrectionOffReachesAnOpenInput) {
  auto& field = makeInput();
  field.editor().setFocus();
  type("teh ");
  EXPECT_EQ(field.editor().toPlainText(), "the ");
  settings.setCorrectSpellingAutomatically(false);
  type("teh ");
  EXPECT_EQ(field.editor().toPlainText(), "the teh ");
  EXPECT_FALSE(field.field().switches().automaticCorrection);
  settings.setCheckGrammarWithSpelling(false);
  EXPECT_FALSE(field.field().highlighter());
}

TEST_F(MessageInputTest, TheFieldShowsSuggestionsUnderTheWordAndTheUndoChordTakesACorrectionBack) {
  auto& field = makeInput();
  auto& editor = field.editor();
  editor.setFocus();
  type("wrod");
  waitUntil([&] { return field.field().suggestionsView() != nullptr; });
  auto* card = field.field().suggestionsView();
  QTextCursor start(editor.document());
  const auto word = editor.viewport()->mapTo(&window, editor.cursorRect(start).bottomLeft());
  const auto top = card->mapTo(&window, QPoint(0, 0));
  EXPECT_EQ(top.y() - (word.y() + 1), AutocorrectTextField::kPopoverGap);
  EXPECT_EQ(top.x(), word.x());
  QTest::mouseClick(card, Qt::LeftButton, {}, card->itemRect(1).center());
  EXPECT_EQ(editor.toPlainText(), "wood");
  settle();

  editor.clear();
  type("teh ");
  ASSERT_EQ(editor.toPlainText(), "the ");
  type("z");
  EXPECT_EQ(editor.toPlainText(), "the z");  // a plain z is typed
  QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(editor.toPlainText(), "teh z");
}

TEST_F(MessageInputTest, BackspaceAfterACorrectionOpensTheRevertCard) {
  auto& field = makeInput();
  auto& editor = field.editor();
  editor.setFocus();
  type("teh ");
  QTest::keyClick(&editor, Qt::Key_Backspace);
  waitUntil([&] { return field.field().revertView() != nullptr; });
  QTest::keyClick(&editor, Qt::Key_Up);
  EXPECT_TRUE(field.field().revertView()->highlighted());
  QTest::keyClick(&editor, Qt::Key_Return);
  waitUntil([&] { return field.field().revertView() == nullptr; });
  EXPECT_EQ(editor.toPlainText(), "teh ");
  EXPECT_TRUE(window.keys.empty());
}

TEST_F(MessageInputTest, BuiltInSpellCheckingUnderlinesTheMisspeltWords) {
  auto& field = makeInput();
  field.editor().setPlainText("so wrod it is");
  auto* highlighter = field.field().highlighter();
  ASSERT_TRUE(highlighter);
  waitUntil([&] { return highlighter->isMisspelled("wrod").has_value(); });
  const auto underlined = [&] {
    std::vector<std::pair<int, int>> ranges;
    for (const auto& range : field.editor().document()->firstBlock().layout()->formats())
      if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
        ranges.emplace_back(range.start, range.length);
    return ranges;
  };
  waitUntil([&] { return !underlined().empty(); });
  EXPECT_EQ(underlined(), (std::vector<std::pair<int, int>>{{3, 4}}));
  EXPECT_EQ(highlighter->isMisspelled("so"), false);
}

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
    later.contextMenu().items().front().onSelected();
    EXPECT_EQ(sentNow, 1);
    QTest::mouseClick(&later.button(), Qt::LeftButton);
    QTest::mouseClick(&send, Qt::LeftButton);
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
  EXPECT_GT(tenLines, oneLine * 5);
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
  note->editor().setPlainText(text);
  window.resize(240, 400);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  pumpEvents();
  const int firstDisplay = note->editor().height();

  note->editor().setPlainText(text);  // refitted over the editor's own, now current, layout
  pumpEvents();
  EXPECT_EQ(firstDisplay, note->editor().height());
  EXPECT_GT(firstDisplay, 3 * QFontMetrics(QFont()).lineSpacing());
}

}  // namespace
}  // namespace lumra::conversation
