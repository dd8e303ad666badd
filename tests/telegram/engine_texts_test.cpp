/*
 * Checks the engine's English texts from the catalogue up to whole message previews. The engine's
 * texts load after the app's and must work beside them without replacing the app's registered
 * catalogue. The later tests feed plain values or JSON fixtures to the text helpers and compare
 * the resulting strings, loading the texts first where the wording comes from the catalogue.
 */
#include <gtest/gtest.h>

#include "core/l10n/app_localization.h"
#include "core/l10n/message_catalogues.h"
#include "tdlib_fixtures.h"
#include "telegram/engine/l10n/message_lookup.h"
#include "telegram/engine/l10n/s.h"
#include "telegram/engine/text/input_message_content_preview.h"
#include "telegram/engine/text/message_content_text.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;

// As in the app: its catalogue registers first, the engine's when the module starts.
const S& loadTexts() {
  // The order matters: core::S is the app's class and registers English first, so the engine's
  // load finds that locale taken and must leave it alone.
  core::S::load(core::AppLocale{"en", {}});
  return S::load();
}

TEST(EngineTextsTest, CatalogueHoldsTheAppsMessagesAndTenOfItsOwn) {
  const MessageLookup engine;
  const core::MessageLookup app;
  // The totals are pinned, so adding or removing a message means changing these numbers too.
  EXPECT_EQ(engine.textCount(), 183);
  EXPECT_EQ(engine.functionCount(), 32);
  // A sample of keys that the engine has and the app lacks; the next test relies on gift being one
  // of them.
  for (const char* own : {"checklist", "gift", "groupCall", "upgradedGift"}) {
    EXPECT_TRUE(engine.contains(own)) << own;
    EXPECT_FALSE(app.contains(own)) << own;
  }
  EXPECT_EQ(engine.lookup("gif"), "GIF");
}

TEST(EngineTextsTest, LoadingAfterTheAppKeepsTheAppsCatalogueAndItsTexts) {
  const S& s = loadTexts();
  // Load must return the instance that current() gives out, not a separate copy.
  EXPECT_EQ(&S::current(), &s);
  // The registered table is the app's: it lacks the engine's own keys...
  EXPECT_EQ(core::MessageCatalogues::lookup("gift"), std::nullopt);
  EXPECT_EQ(core::MessageCatalogues::defaultLocale(), "en");
  // ...which still read as the engine's texts.
  EXPECT_EQ(s.gift(), "Gift");
  EXPECT_EQ(s.photo(), "Photo");
  EXPECT_EQ(s.gif(), "GIF");
  EXPECT_EQ(s.newForumTopic("Plans"), "New \"Plans\" topic");
}

TEST(EngineTextsTest, OnlyEnglishRegisters) {
  EXPECT_FALSE(S::initializeMessages(core::AppLocale{"de", {}}));
  EXPECT_FALSE(core::MessageCatalogues::isRegistered("de"));
  // Case does not matter: EN with region us is accepted and is found under the lowercase en.
  EXPECT_TRUE(S::initializeMessages(core::AppLocale{"EN", "us"}));
  EXPECT_TRUE(core::MessageCatalogues::isRegistered("en"));
}

TEST(EngineTextsTest, CountedNounsTakeTheSingularOnlyForOne) {
  const S& s = loadTexts();
  // Zero takes the plural, so the singular must be chosen by comparing with one, not by testing
  // for more than one.
  const std::vector<std::pair<QString, QString>> cases{
      {s.starsWithCount(0), "0 Telegram Stars"},
      {s.starsWithCount(1), "1 Telegram Star"},
      {s.starsWithCount(5), "5 Telegram Stars"},
      {s.premiumWithMonthsCount(1), "Premium (1 month)"},
      {s.premiumWithMonthsCount(3), "Premium (3 months)"},
      {s.forwardedMessagesPlural(1), "1 forwarded message"},
      {s.forwardedMessagesPlural(2), "2 forwarded messages"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(text, expected);
}

TEST(EngineTextsTest, DurationTexts) {
  // Below 60 the text is a plain count, with no singular even for 1. From 60 on it is minutes and
  // seconds, and from 3600 on hours are added. Hours are not folded into days: 360000 / 3600 gives
  // 100:00:00.
  const std::vector<std::pair<qint64, QString>> cases{
      {0, "0 seconds"},      {1, "1 seconds"},           {59, "59 seconds"},
      {60, "01:00"},         {65, "01:05"},              {3600, "01:00:00"},
      {3605, "01:00:05"},    {360000, "100:00:00"},
  };
  for (const auto& [seconds, expected] : cases)
    EXPECT_EQ(StringDuration::durationFromSeconds(seconds), expected) << seconds;
}

TEST(EngineTextsTest, NamesAreSquashedWithABlankOnlyBeforeALastName) {
  // A last name on its own keeps the leading blank, and two empty names give an empty string with
  // no blank.
  const std::vector<std::tuple<QString, QString, QString>> cases{
      {"Ann", "Lee", "Ann Lee"}, {"Ann", "", "Ann"}, {"", "Lee", " Lee"}, {"", "", ""}};
  for (const auto& [first, last, expected] : cases) {
    EXPECT_EQ(squashName(first, last), expected);
    // The same names read from a user's JSON object must give the same result as the direct call.
    EXPECT_EQ(DisplayUserName::displayName(
                  {{"first_name", first.toStdString()}, {"last_name", last.toStdString()}}),
              expected);
  }
}

TEST(EngineTextsTest, EveryContentKindHasItsOneLineText) {
  loadTexts();
  for (const char* file : {"contents_media.json", "contents_calls.json", "contents_service.json",
                           "contents_payments.json"}) {
    // Each fixture entry pairs a content object with its expected line, so a new kind is covered
    // by adding an entry, and a failure names the file and case.
    for (const json& c : testing::tdlibFixture(file)) {
      EXPECT_EQ(StringMessageContent::plainTextSync(c["content"]),
                QString::fromStdString(c["plain"].get<std::string>()))
          << file << ": " << testing::caseName(c);
    }
  }
  // An unknown kind gives no value instead of an empty text, so callers can tell it apart.
  EXPECT_EQ(StringMessageContent::plainTextSync(json{{"@type", "messageFromTheFuture"}}),
            std::nullopt);
}

TEST(EngineTextsTest, EveryDraftKindHasItsOneLineText) {
  loadTexts();
  // Drafts use input content types of their own and so have a separate fixture and helper, with
  // the same rule for unknown kinds.
  for (const json& c : testing::tdlibFixture("input_contents.json")) {
    EXPECT_EQ(InputMessageContentPreview::getPlainText(c["content"]),
              QString::fromStdString(c["plain"].get<std::string>()))
        << testing::caseName(c);
  }
  EXPECT_EQ(InputMessageContentPreview::getPlainText(json{{"@type", "inputMessageFromTheFuture"}}),
            std::nullopt);
}

}  // namespace
}  // namespace lumra::telegram
