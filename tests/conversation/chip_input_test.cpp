/*
 * Drives a chip input over words with key presses, mouse clicks and focus changes, and checks how
 * its suggestion popover and its chips respond. The fixture puts the input in an active window and
 * gives it the focus, so a test starts where a user would be typing. A test then fills in
 * suggestions or chips, acts on the input and compares two things: the state the input exposes,
 * and what its callbacks appended to the fixture's vectors. Choices are reported as row indexes,
 * chips as whole lists and the popover as open or closed.
 */
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "conversation/text_fields/chip_input.h"
#include "core/ui/button.h"
#include "support/test_support.h"

namespace lumra::conversation {
namespace {

using testing::waitUntil;
using Input = ChipInput<QString>;

// A chip input over words, with what it reported.
class ChipInputTest : public ::testing::Test {
 protected:
  ChipInputTest() {
    auto* column = new QVBoxLayout(&window);
    input = new Input(
        Input::Config{
            .chipBuilder = [](const QString& word) -> QWidget* { return new QLabel(word); },
            .suggestionBuilder = [](const QString& word) -> QWidget* { return new QLabel(word); },
            .suggestionTrailingBuilder = [](int index, const QString&) -> QWidget* {
              return new QLabel(QString::number(index));
            },
            .onSuggestionChosen = [this](int index) { chosen.push_back(index); },
            .onChipsChanged = [this](std::vector<QString> chips) { reportedChips.push_back(chips); },
            .onPopoverChanged = [this](bool open) { popoverReports.push_back(open); },
        },
        &window);
    column->addWidget(input);
    // A second field gives the focus somewhere to go, so that a test can leave the chip input
    // without closing the window.
    other = new QLineEdit(&window);
    column->addWidget(other);
    column->addStretch(1);
    window.resize(420, 360);
    window.show();
    window.activateWindow();
    // The focus reaches a field only in an active window, so the activation has to be awaited
    // before the focus is set.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    input->text().setFocus();
    waitUntil([&] { return input->text().hasFocus(); });
  }

  // Takes an int because the case tables keep their keys in a vector of int; the cast turns it
  // back into a Qt key. The click goes straight to the inner text field.
  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&input->text(), static_cast<Qt::Key>(key), modifiers);
  }

  QWidget window;
  Input* input = nullptr;
  QLineEdit* other = nullptr;
  std::vector<int> chosen;
  std::vector<std::vector<QString>> reportedChips;
  std::vector<bool> popoverReports;
};

TEST_F(ChipInputTest, ArrowsMoveTheHighlightAndWrapAround) {
  input->setSuggestions({"ann", "ben", "cat"});
  struct Case {
    const char* name;
    std::vector<int> keys;
    int highlighted;
  };
  // With three rows, four presses of Down visit 0, 1, 2 and 0 again. Up from no highlight (-1)
  // starts at the last row, 2, and a second Up gives 1.
  const Case cases[] = {
      {"down from nothing", {Qt::Key_Down}, 0},
      {"down twice", {Qt::Key_Down, Qt::Key_Down}, 1},
      {"down past the last", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}, 0},
      {"up from nothing", {Qt::Key_Up}, 2},
      {"up from the first", {Qt::Key_Down, Qt::Key_Up}, 2},
      {"up from the last", {Qt::Key_Up, Qt::Key_Up}, 1},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // Choosing clears the highlight: a fresh start for each case.
    if (input->highlightedIndex() != -1) press(Qt::Key_Return);
    ASSERT_EQ(input->highlightedIndex(), -1);
    for (const int key : test.keys) press(key);
    EXPECT_EQ(input->highlightedIndex(), test.highlighted);
    ASSERT_EQ(input->popoverRows().size(), 3u);
    // Exactly one row may carry the secondary variant, so a highlight left behind on the previous
    // row fails here too.
    for (int row = 0; row < 3; ++row)
      EXPECT_EQ(input->popoverRows()[row]->variant(), row == test.highlighted
                                                         ? core::ui::ButtonVariant::secondary
                                                         : core::ui::ButtonVariant::ghost);
  }
}

TEST_F(ChipInputTest, EnterFirstHighlightsThenChooses) {
  input->setSuggestions({"ann", "ben"});
  input->text().setText("an");
  press(Qt::Key_Return);
  EXPECT_EQ(input->highlightedIndex(), 0);
  EXPECT_TRUE(chosen.empty());
  // The highlight goes from row 0 to row 1, so the next Return must report 1 and not the row that
  // the first Return marked.
  press(Qt::Key_Down);
  press(Qt::Key_Return);
  EXPECT_EQ(chosen, std::vector<int>{1});
  EXPECT_EQ(input->text().text(), "");
  EXPECT_EQ(input->highlightedIndex(), -1);
  // Tab selects the same way.
  press(Qt::Key_Tab);
  press(Qt::Key_Tab);
  EXPECT_EQ(chosen, (std::vector<int>{1, 0}));
  EXPECT_TRUE(input->text().hasFocus());
}

TEST_F(ChipInputTest, CommandDigitChoosesOnlyAnExistingRow) {
  input->setSuggestions({"ann", "ben"});
  // The digit counts from one: 3 means index 2, which two rows do not have. Once there are three
  // rows the same key reports 2 and empties the text.
  press(Qt::Key_3, Qt::ControlModifier);
  EXPECT_TRUE(chosen.empty());
  input->setSuggestions({"ann", "ben", "cat"});
  input->text().setText("c");
  press(Qt::Key_3, Qt::ControlModifier);
  EXPECT_EQ(chosen, std::vector<int>{2});
  EXPECT_EQ(input->text().text(), "");
}

TEST_F(ChipInputTest, PressingARowChoosesItAndClosesThePopover) {
  input->setSuggestions({"ann", "ben"});
  ASSERT_TRUE(input->popoverOpen());
  EXPECT_EQ(popoverReports.back(), true);
  QTest::mouseClick(input->popoverRows()[1], Qt::LeftButton);
  EXPECT_EQ(chosen, std::vector<int>{1});
  EXPECT_FALSE(input->popoverOpen());
  EXPECT_EQ(popoverReports.back(), false);
}

TEST_F(ChipInputTest, LeavingClosesThePopoverAndShowsChipsWithTheTypedText) {
  input->setChips({"ann", "ben"});
  input->setSuggestions({"cat"});
  input->text().setText("ca");
  ASSERT_TRUE(input->popoverOpen());
  // While the field has the focus the typed text stands in the field itself, so there is no
  // separate label for it.
  EXPECT_EQ(input->typedTextBesideChips(), nullptr);

  other->setFocus();
  waitUntil([&] { return !input->popoverOpen(); });
  EXPECT_EQ(popoverReports.back(), false);
  ASSERT_NE(input->typedTextBesideChips(), nullptr);
  EXPECT_EQ(static_cast<QLabel*>(input->typedTextBesideChips())->text(), "ca");
  EXPECT_EQ(input->chipCloseButtons().size(), 2u);

  // The suggestions are not set again: coming back to the field is enough to reopen the popover
  // with those it still has.
  input->text().setFocus();
  waitUntil([&] { return input->popoverOpen(); });
  EXPECT_EQ(popoverReports.back(), true);
  EXPECT_EQ(input->typedTextBesideChips(), nullptr);
}

TEST_F(ChipInputTest, RemovingAChipReportsTheRestInOrder) {
  input->setChips({"ann", "ben", "cat"});
  QTest::mouseClick(input->chipCloseButtons()[1], Qt::LeftButton);
  ASSERT_EQ(reportedChips.size(), 1u);
  // The report holds the whole remaining list rather than the removed chip: dropping index 1 of
  // three leaves the words at 0 and 2.
  EXPECT_EQ(reportedChips[0], (std::vector<QString>{"ann", "cat"}));
}

}  // namespace
}  // namespace lumra::conversation
