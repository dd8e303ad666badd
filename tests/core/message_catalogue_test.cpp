/*
 * Checks the English message table and its lookup paths against expected texts. Fixed names,
 * placeholders and plurals go through one helper that reads the "en" catalogue, which has to be
 * loaded first. Catalogues are reached by static calls, so what one test loads or registers can
 * still be there for the next. The later tests cover a rival catalogue under the same locale name
 * and the fallback of other locales to English.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/errors.h"
#include "core/l10n/app_localization.h"
#include "core/l10n/message_catalogues.h"
#include "core/l10n/message_lookup.h"

namespace lumra::core {
namespace {

// A name the catalogue lacks yields "<missing>", so it shows up as a plain text mismatch.
QString text(const QString& name, const MessageArgs& args = {}) {
  return MessageCatalogues::lookup(name, args, QStringLiteral("en")).value_or("<missing>");
}

class MessageCatalogueTest : public ::testing::Test {
 protected:
  // Asks for German on purpose: English has to be loaded even when the wanted language is not
  // offered.
  void SetUp() override { S::load(AppLocalizationDelegate::resolve({"de", "DE"})); }
};

// Exact counts, so adding or removing a message means changing these numbers too.
TEST_F(MessageCatalogueTest, HoldsAllMessagesAsFixedTextsAndFunctions) {
  const MessageLookup table;
  EXPECT_EQ(table.textCount(), 173);
  EXPECT_EQ(table.functionCount(), 32);
}

TEST_F(MessageCatalogueTest, FixedTexts) {
  const std::pair<const char*, const char*> cases[] = {
      {"avatarWasChanged", "Avatar was changed"},
      {"closeButton", "Close"},
      {"recentStickers", "Recent stickers"},
      {"firstSettingsTitle", "Some Settings"},
      {"gif", "GIF"},
      {"draftPrefix", "Draft: "},
      {"hasJoinedTelegram", "has joined Telegram!"},
      {"messageContentUnsupported", "Unsupported message type:\n"},
      {"optmizing", "Optimizing..."},
      {"uiScale", "Inteface scale"},
      {"qrInstruction",
       "1. Open Telegram on your phone\n\n2. Go to Settings > Devices > Link Desktop Device\n\n"
       "3. Scan this image to Log In"},
      {"notificationsChannelMessagesDesc",
       "All new messages in chats where you've enabled notifications (both group and personal "
       "ones)"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(text(name), expected) << name;
}

// Arguments fill the placeholders by position. Plurals take the singular form for 1 only, so 0
// reads "0 forwarded messages", and secondsCountPlural gives the word without its number.
TEST_F(MessageCatalogueTest, PlaceholdersAndPlurals) {
  const struct {
    const char* name;
    MessageArgs args;
    const char* expected;
  } cases[] = {
      {"appVersion", {"1.4.0", 212}, "Version 1.4.0 (212)"},
      {"editedForumTopic", {"Releases"}, "Edited \"Releases\" topic"},
      {"chatViewMessageNotFoundError", {"tg-42"}, "Message tg-42 was not found"},
      {"forwardedMessagesPlural", {1}, "1 forwarded message"},
      {"forwardedMessagesPlural", {0}, "0 forwarded messages"},
      {"forwardedMessagesPlural", {2}, "2 forwarded messages"},
      {"premiumWithMonthsCount", {1}, "Premium (1 month)"},
      {"premiumWithMonthsCount", {12}, "Premium (12 months)"},
      {"starsWithCount", {2.5}, "2.5 Telegram Stars"},
      {"secondsCountPlural", {5}, "seconds"},
      {"secondsCountPlural", {1}, "second"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(c.name, c.args), c.expected) << c.name;
  // This message needs two arguments; with one the lookup throws instead of leaving a gap in the
  // text.
  EXPECT_THROW(text("appVersion", {"1.4.0"}), RangeError);
}

TEST_F(MessageCatalogueTest, RegisteredFirstItAnswersOtherCataloguesLookUps) {
  // The Telegram engine registers its own English catalogue later: it is refused.
  auto engine = std::make_shared<MessageTable>();
  engine->addText("gif", "GIFF");
  engine->addText("engineOnly", "Engine text");
  EXPECT_FALSE(MessageCatalogues::registerCatalogue("en", engine));

  // The catalogue's "GIF" wins both over the passed text and over the refused table's "GIFF".
  EXPECT_EQ(MessageCatalogues::message("GIFF", "gif"), "GIF");
  EXPECT_EQ(MessageCatalogues::message("Photo", "photo"), "Photo");
  EXPECT_EQ(MessageCatalogues::message("Engine text", "engineOnly"), "Engine text");
  // With an empty text passed in, the answer can come only from the catalogue, with "Ann" filled
  // in.
  EXPECT_EQ(MessageCatalogues::message("", "userHasLeft", {"Ann"}), "Ann has left");
}

// Support depends on the language and not on the region, so en_GB passes. Names are normalised:
// the outdated codes iw and BU become he and MM, and "EN" becomes "en".
TEST(AppLocalizationDelegateTest, EnglishOnly) {
  EXPECT_TRUE(AppLocalizationDelegate::isSupported({"en", "GB"}));
  EXPECT_FALSE(AppLocalizationDelegate::isSupported({"iw", {}}));
  EXPECT_EQ(AppLocalizationDelegate::resolve({"fr", "FR"}), (AppLocale{"en", {}}));
  EXPECT_EQ((AppLocale{"iw", "BU"}).name(), "he_MM");
  EXPECT_EQ((AppLocale{"EN", {}}).name(), "en");
  EXPECT_FALSE(AppLocalizationDelegate::shouldReload());

  // A regional English name registers nothing of its own and reads the "en" catalogue.
  S::load(AppLocalizationDelegate::resolve({"fr", "FR"}));
  const S s = S::load({"en", "US"});
  EXPECT_EQ(s.localeName(), "en_US");
  EXPECT_FALSE(MessageCatalogues::isRegistered("en_US"));
  EXPECT_EQ(MessageCatalogues::lookup("logout"), "Log out");
  // Leaves plain "en" as the last locale loaded, in place of "en_US".
  S::load({"en", {}});
}

}  // namespace
}  // namespace lumra::core
