#include "platform/spell_checker/hunspell_spell_checker.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/errors.h"
#include "support/test_support.h"

namespace lumra::platform {
namespace {

using testing::await;

TEST(HunspellSpellCheckerTest, FindsEachMisspeltWordAtOrAfterTheOffset) {
  HunspellSpellChecker checker;
  const QString text = QStringLiteral("Don't teh cat, sorry; wrod");
  const struct {
    int offset;
    SpellingRange expected;
  } cases[] = {
      {0, {6, 9}},  // the apostrophe keeps "Don't" whole
      {6, {6, 9}},
      {7, {22, 26}},  // a word begun before the offset is not checked
      {26, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(await(checker.checkSpelling(text, c.offset, "en_US")), c.expected) << c.offset;
  EXPECT_EQ(await(checker.checkSpelling("All fine here.", 0, "en_US")), SpellingRange{});
}

// The field takes a marked word's first guess: "7pm" would become "pm", "WhatsApp" "Whats App".
TEST(HunspellSpellCheckerTest, WordsHoldingADigitAndTheMessengersNamesAreNeverMarked) {
  HunspellSpellChecker checker;
  for (const QString word : {"7pm", "10:30am", "2FA", "B12", "WhatsApp", "iMessage", "Telegram"}) {
    const auto text = QStringLiteral("Booked %1 teh").arg(word);
    const int typo = static_cast<int>(text.size()) - 3;
    EXPECT_EQ(await(checker.checkSpelling(text, 0, "en_US")), (SpellingRange{typo, typo + 3}))
        << word.toStdString();
  }
}

TEST(HunspellSpellCheckerTest, GuessesTheWordOfARange) {
  HunspellSpellChecker checker;
  const auto guesses = await(checker.guesses("so teh cat", {3, 6}, "en_US"));
  ASSERT_FALSE(guesses.isEmpty());
  EXPECT_EQ(guesses.first(), "the");
  EXPECT_TRUE(await(checker.guesses("so teh cat", {3, 40}, "en_US")).isEmpty());
}

TEST(HunspellSpellCheckerTest, TakesTheLocalesDictionaryElseEnglishAndWithoutAnyFindsNothing) {
  QTemporaryDir folder;
  QFile::copy("/usr/share/hunspell/en_US.aff", folder.filePath("de_DE.aff"));
  QFile::copy("/usr/share/hunspell/en_US.dic", folder.filePath("de_DE.dic"));
  const HunspellSpellChecker both({folder.path(), "/usr/share/hunspell"});
  EXPECT_EQ(both.languageForLocale(QLocale("de_DE")), "de_DE");
  EXPECT_EQ(both.languageForLocale(QLocale("fr_FR")), "en_US");
  EXPECT_EQ(both.languageForLocale(QLocale::c()), "en_US");

  HunspellSpellChecker none({folder.filePath("missing")});
  EXPECT_EQ(await(none.checkSpelling("teh wrod", 0, none.languageForLocale(QLocale()))),
            SpellingRange{});
  EXPECT_TRUE(await(none.guesses("teh", {0, 3}, "en_US")).isEmpty());
}

// A checker going with checks still queued, as the app's window does at a restart while the
// dictionary loads: every caller hears of it rather than waiting for good.
TEST(HunspellSpellCheckerTest, ChecksQueuedWhenTheCheckerGoesFailInsteadOfWaiting) {
  int ended = 0;
  const auto settle = [&ended](auto task) -> QCoro::Task<> {
    try {
      co_await std::move(task);
    } catch (const core::StateError&) {
    }
    ++ended;
  };
  std::vector<QCoro::Task<>> callers;
  {
    HunspellSpellChecker checker;
    for (int i = 0; i < 20; ++i)
      callers.push_back(settle(checker.checkSpelling("teh wrod", 0, "en_US")));
    callers.push_back(settle(checker.guesses("teh", {0, 3}, "en_US")));
  }
  testing::waitUntil([&] { return ended == 21; });
}

}  // namespace
}  // namespace lumra::platform
