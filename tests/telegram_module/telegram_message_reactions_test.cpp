/*
 * Drives the reactions of one Telegram message through presses and incoming updates, and checks
 * the badges, menu and icons that come from them. The fixture plays the message row: it works out
 * the visible badge types at once and again on each notification, so many tests read that list
 * instead of a widget. A press sends a request whose prepared answer decides between success and
 * failure, while pushed TDLib updates change the same state from the other side. Other tests build
 * the real row or single icons, and a last table covers equality of reaction types.
 */
#include "telegram/module/message/telegram_message_reactions.h"

#include <gtest/gtest.h>

#include "conversation/messages/reactions/reaction_avatar.h"
#include "conversation/messages/reactions/reaction_badge.h"
#include "core/completer.h"
#include "core/errors.h"
#include "core/ui/app_avatar_widget.h"
#include "message_rows_fixture.h"
#include "support/outside_text.h"
#include "td_test_objects.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/engine/tdlib_core_exception.h"
#include "telegram/module/message/content/custom_emoji_view.h"
#include "telegram/module/participants/tg_participants_repository.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using testing::await;
using testing::waitUntil;

// The messages built here share this id and chat 5. An update has to name both to concern the
// state under test.
constexpr std::int64_t kMessage = 40;

json emoji(const std::string& text) {
  return {{"@type", "reactionTypeEmoji"}, {"emoji", text}};
}
// TDLib's JSON carries 64-bit ids as strings, hence the conversion.
json customEmoji(std::int64_t id) {
  return {{"@type", "reactionTypeCustomEmoji"}, {"custom_emoji_id", std::to_string(id)}};
}
json reaction(json type, std::vector<json> senders, bool chosen) {
  // Braced initialisers are evaluated from left to right, so `senders.size()` is read before
  // `senders` is moved from. Placing the count after the sender list would break that.
  return {{"@type", "messageReaction"},
          {"type", std::move(type)},
          {"total_count", senders.size()},
          {"is_chosen", chosen},
          {"recent_sender_ids", std::move(senders)}};
}
json messageWith(std::vector<json> reactions) {
  json message = {{"@type", "message"}, {"id", kMessage}, {"chat_id", 5}};
  // With no reactions the whole `interaction_info` field is left out, so tests also cover a
  // message that lacks it.
  if (!reactions.empty())
    message["interaction_info"] = {
        {"@type", "messageInteractionInfo"},
        {"reactions", {{"@type", "messageReactions"}, {"reactions", std::move(reactions)}}}};
  return message;
}
json ok() {
  return {{"@type", "ok"}};
}
json failure() {
  return {{"@type", "error"}, {"code", 400}, {"message", "REACTION_INVALID"}};
}

// Turns types into readable text for comparisons: the emoji itself, or the id for a custom emoji,
// so id 7 becomes "7". The fallback is an ordinary argument and is worked out even when an emoji
// is present.
std::vector<std::string> emojiOf(const std::vector<ReactionType>& types) {
  std::vector<std::string> out;
  for (const auto& type : types)
    out.push_back(type.record().value(
        "emoji", std::to_string(td::int64Field(type.record(), "custom_emoji_id"))));
  return out;
}

// A reactions row of one state, built again whenever the state notifies, as a message row does.
class TelegramMessageReactionsTest : public testing::MessageRowsFixture {
 protected:
  void SetUp() override {
    MessageRowsFixture::SetUp();
    ann = knownUser(100, "Ann Lee");
    bob = knownUser(200, "Bob Stone");
  }
  // Computes the badges once by hand, since the listener reports only later changes. `rebuilds`
  // holds a single subscription, so a test follows one state at a time.
  TelegramMessageReactionsDependency& follow(json message) {
    auto& state = reactionsOf(std::move(message));
    showBadges(state);
    rebuilds = state.addListener([this, &state] { showBadges(state); });
    return state;
  }
  void showBadges(TelegramMessageReactionsDependency& state) {
    shownBadges.clear();
    // The items are one per reactor, not one per reaction. Ann and Bob both sending ❤️ give two
    // items but a single badge, which is why types already listed are skipped.
    for (const auto& item : reactionListItems(state.reactionsMap(), people))
      if (std::find(shownBadges.begin(), shownBadges.end(), item.reaction.type) ==
          shownBadges.end())
        shownBadges.push_back(item.reaction.type);
  }
  // The update carries the message's full list of reactions, not a difference, so pass everything
  // that should remain.
  void update(json reactions) {
    deliver({{"@type", "updateMessageReactions"},
             {"chat_id", 5},
             {"message_id", kMessage},
             {"reactions", std::move(reactions)}},
            5);
  }

  qint64 ann = 0;
  qint64 bob = 0;
  std::vector<ReactionType> shownBadges;
  // Declared after `shownBadges`, which its callback writes to, so it is destroyed first.
  core::Subscription rebuilds;
};

// The badge must go as soon as the request succeeds, and a later refetch must not bring it back.
TEST_F(TelegramMessageReactionsTest, RemovingTheOnlyReactionDropsItsBadgeForGood) {
  account.answer("removeMessageReaction", ok());
  // What the refetch finds: the same message without reactions.
  account.answer("getMessage", messageWith({}));
  auto& state = follow(messageWith({reaction(emoji("👍"), {userSender(100)}, true)}));
  ASSERT_EQ(emojiOf(shownBadges), std::vector<std::string>{"👍"});

  await(state.onReactionPressed(ReactionType(emoji("👍"))));
  // No update has been delivered yet, so the state itself dropped the reaction after the answer.
  EXPECT_TRUE(shownBadges.empty());
  EXPECT_EQ(account.sent().back().value("@type", ""), "removeMessageReaction");

  // This update has no interaction info, and the state responds by asking for the message again.
  // The wait makes sure that request went out before the badges are checked a second time.
  deliver({{"@type", "updateMessageInteractionInfo"}, {"chat_id", 5}, {"message_id", kMessage}}, 5);
  waitUntil([&] { return account.sent().back().value("@type", "") == "getMessage"; });
  EXPECT_TRUE(shownBadges.empty());
  EXPECT_TRUE(state.reactionsMap().empty());
}

TEST_F(TelegramMessageReactionsTest,
       RemovingAReactionOthersSetDropsTheBadgeUntilTdlibBringsItBack) {
  account.answer("removeMessageReaction", ok());
  // Ann and Bob both reacted and the reaction is marked as chosen. Pressing it hides the whole
  // badge, Bob's share included, until an update lists Bob alone.
  auto& state =
      follow(messageWith({reaction(emoji("❤️"), {userSender(100), userSender(200)}, true)}));
  await(state.onReactionPressed(ReactionType(emoji("❤️"))));
  EXPECT_TRUE(shownBadges.empty());
  update({reaction(emoji("❤️"), {userSender(200)}, false)});
  EXPECT_EQ(emojiOf(shownBadges), std::vector<std::string>{"❤️"});
  // The update says `is_chosen` is false, so the returned badge no longer counts as the user's own
  // choice.
  EXPECT_FALSE(state._isSelected(ReactionType(emoji("❤️"))));
}

TEST_F(TelegramMessageReactionsTest, AddingMarksTheChatDoneRemovingDoesNotAndBothCount) {
  account.answer("addMessageReaction", ok());
  account.answer("removeMessageReaction", ok());
  // The chosen flag decides what a press does: 👍 is chosen, so pressing it removes it, while
  // pressing 🔥 adds it.
  auto& state = follow(messageWith({reaction(emoji("👍"), {userSender(100)}, true)}));

  await(state.onReactionPressed(ReactionType(emoji("🔥"))));
  // Copied, so the checks below do not depend on the list of sent requests staying as it is.
  const json added = account.sent().back();
  EXPECT_EQ(added.value("@type", ""), "addMessageReaction");
  EXPECT_EQ(added["reaction_type"], emoji("🔥"));
  EXPECT_EQ(added["is_big"], false);
  EXPECT_EQ(added["update_recent_reactions"], true);
  EXPECT_EQ(markedRead, 1);
  EXPECT_EQ(reactionsSent, 1);
  EXPECT_EQ(state.reactionsMap().size(), 1u) << "the added reaction comes with TDLib's update";

  await(state.onReactionPressed(ReactionType(emoji("👍"))));
  // Still 1 from the adding press, whereas the count of sent reactions rises for both.
  EXPECT_EQ(markedRead, 1);
  EXPECT_EQ(reactionsSent, 2);
}

TEST_F(TelegramMessageReactionsTest, AFailedRequestChangesNothingAndReachesTheCaller) {
  account.answer("addMessageReaction", failure());
  account.answer("removeMessageReaction", failure());
  auto& state = follow(messageWith({reaction(emoji("👍"), {userSender(100)}, true)}));
  // The chosen 👍 takes the removing path and 🔥 the adding one, so both failures are covered. Each
  // must throw to the caller and leave the badges alone.
  for (const json& type : {emoji("👍"), emoji("🔥")}) {
    EXPECT_THROW(await(state.onReactionPressed(ReactionType(type))), TdlibCoreException)
        << type.dump();
    EXPECT_EQ(emojiOf(shownBadges), std::vector<std::string>{"👍"});
  }
  // Neither counter may move before the request has succeeded.
  EXPECT_EQ(markedRead, 0);
  EXPECT_EQ(reactionsSent, 0);
}

TEST_F(TelegramMessageReactionsTest, TheMenuOffersEachReactionOnceInListOrder) {
  const auto available = [](std::vector<json> types) {
    json list = json::array();
    for (auto& type : types) list.push_back({{"@type", "availableReaction"}, {"type", type}});
    return list;
  };
  // The lists overlap on purpose. Top gives 👍 and ❤️; recent repeats ❤️ and adds 7; popular
  // repeats 7 and 👍 and adds 🔥. Keeping first appearances gives 👍, ❤️, 7, 🔥.
  account.answer("getMessageAvailableReactions",
                 {{"@type", "availableReactions"},
                  {"top_reactions", available({emoji("👍"), emoji("❤️")})},
                  {"recent_reactions", available({emoji("❤️"), customEmoji(7)})},
                  {"popular_reactions", available({customEmoji(7), emoji("👍"), emoji("🔥")})}});
  auto& state = follow(messageWith({reaction(emoji("❤️"), {userSender(100)}, true)}));
  const auto menu = state.reactionMenuDependency();
  EXPECT_TRUE(std::none_of(account.sent().begin(), account.sent().end(), [](const json& r) {
    return r.value("@type", "") == "getMessageAvailableReactions";
  })) << "asked for only when a menu opens";

  const auto options = await(menu.options());
  EXPECT_EQ(emojiOf(options), (std::vector<std::string>{"👍", "❤️", "7", "🔥"}));
  EXPECT_EQ(account.sent().back()["row_size"], 6);
  // The first call returns the loader and the second runs it. Its entries also say what is
  // selected: ❤️, at index 1, is the one chosen on the message.
  const auto bar = await(menu.loader()());
  ASSERT_EQ(bar.size(), 4u);
  EXPECT_FALSE(bar[0].selected);
  EXPECT_TRUE(bar[1].selected);
}

TEST_F(TelegramMessageReactionsTest, OnlyKnownUsersGiveBadges) {
  auto& state = follow(messageWith({
      reaction(emoji("👍"), {userSender(100), {{"@type", "messageSenderChat"}, {"chat_id", -9}}},
               false),
      reaction(emoji("🔥"), {userSender(999)}, false),
      reaction(emoji("😮"), {{{"@type", "messageSenderChat"}, {"chat_id", -9}}}, false),
      reaction(emoji("🎉"), {userSender(999), userSender(200)}, false),
  }));
  // User 999 is unknown and chats are not people, so both are skipped. 👍 keeps Ann, 🎉 keeps Bob,
  // and 🔥 and 😮 are left with nobody and give no badge.
  const auto items = reactionListItems(state.reactionsMap(), people);
  std::vector<std::pair<std::string, qint64>> seen;
  for (const auto& item : items)
    seen.emplace_back(emojiOf({item.reaction.type}).front(), item.participantId);
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, qint64>>{{"👍", ann}, {"🎉", bob}}));

  // Host and theme are declared before the row that refers to them, so they outlive it.
  QWidget host;
  core::ValueNotifier<conversation::CurrentMessageTheme> theme;
  TelegramMessageReactions row(*rows, {&host, theme}, state);
  EXPECT_EQ(row.row().badges().size(), 2u);
}

// A reactor's avatar is the Telegram user's profile photo: the people repository makes the
// user a person at once and brings the photo after, so the badge follows the person.
TEST_F(TelegramMessageReactionsTest, AReactorsAvatarIsTheirTelegramProfilePhoto) {
  // A real image file is needed, because the test waits until the avatar has loaded a picture.
  QImage photo(8, 8, QImage::Format_ARGB32);
  photo.fill(Qt::blue);
  const QString path = imageDir.path() + "/cy.png";
  ASSERT_TRUE(photo.save(path));
  // Links file 77, the small profile photo in the `getUser` answer below, to the saved image.
  files.paths[77] = path;
  account.answer("getUser", {{"@type", "user"},
                             {"id", 300},
                             {"first_name", "Cy"},
                             {"phone_number", ""},
                             {"profile_photo",
                              {{"@type", "profilePhoto"}, {"small", {{"@type", "file"}, {"id", 77}}}}}});
  // Has no photo, which leaves the profile photo as the only source of a picture for this user.
  account.answer("getUserFullInfo", {{"@type", "userFullInfo"}});
  // Writes into `people`, the same store the row reads, and the chat lookup returns an empty
  // object, so no chat data plays a part.
  TgParticipantsRepository repository(
      [](std::int64_t) -> QCoro::Task<json> { co_return json::object(); }, sources, people,
      imageDir.path());
  // Must come before the row is built: until user 300 is a known person, the reaction would show
  // no avatar for them.
  const auto cy = await(repository.getParticipantId(core::TelegramObjectId(300)));
  ASSERT_TRUE(cy);

  auto& state = follow(messageWith({reaction(emoji("👍"), {userSender(300), userSender(100)}, false)}));
  core::ValueNotifier<conversation::CurrentMessageTheme> theme;
  TelegramMessageReactions row(*rows, {&window, theme}, state);
  ASSERT_EQ(row.row().badges().size(), 1u);
  const auto& avatars = row.row().badges().front()->avatars();
  ASSERT_EQ(avatars.size(), 2u);
  // Avatars follow the order of the senders, so index 0 is Cy and index 1 is Ann, who has no
  // photo. Cy's picture arrives later and has to be waited for.
  waitUntil([&] { return avatars[0]->avatar().picture().hasImage(); });
  EXPECT_FALSE(avatars[1]->avatar().picture().hasImageSource());
}

TEST_F(TelegramMessageReactionsTest, ACustomEmojiIsAnEmptySquareUntilItsStickerComes) {
  // Keeps the answer back, so the view can be examined while its sticker is still missing.
  account.hold("getCustomEmojiStickers");
  auto& state = follow(messageWith({}));
  QWidget host;
  // The icon has both a Qt parent and this pointer as owner. That works because the pointer is
  // declared after `host`: the icon is deleted first and leaves its parent's child list.
  std::unique_ptr<QWidget> icon(state.reactionIconBuilder(&host, ReactionType(customEmoji(7)), 18));
  auto* view = dynamic_cast<CustomEmojiView*>(icon.get());
  ASSERT_TRUE(view);
  EXPECT_EQ(view->size(), QSize(18, 18));
  EXPECT_EQ(view->customEmojiId(), 7);
  waitUntil([&] { return account.heldCount() == 1; });
  EXPECT_FALSE(view->isDrawn());
  // The view is destroyed before the answer is released, so the late sticker arrives with no view
  // left and must be harmless.
  icon.reset();
  account.releaseNewestFirst();
}

// An emoji reaction is text a peer chose: its badge shows it as sent, never as markup.
TEST_F(TelegramMessageReactionsTest, AnEmojiReactionShowsItsTextLiterally) {
  auto& state = follow(messageWith({}));
  QWidget host;
  for (const QString& text : testing::kMarkupLookalikes) {
    SCOPED_TRACE(text.toStdString());
    std::unique_ptr<QWidget> icon(
        state.reactionIconBuilder(&host, ReactionType(emoji(text.toStdString())), 18));
    // A plain emoji becomes a `QLabel`, unlike a custom one, which gets a `CustomEmojiView`.
    auto* label = qobject_cast<QLabel*>(icon.get());
    ASSERT_TRUE(label);
    EXPECT_EQ(testing::shownText(*label).toStdString(), text.toStdString());
  }
}

// Emoji compare by text and custom emoji by id, but only within the same kind: the text "7" is not
// custom emoji 7. A paid reaction equals its own copies, since the table stores two copies of
// `paid`, yet not one built separately from an identical record.
TEST(ReactionTypes, EqualityTable) {
  const ReactionType paid(json{{"@type", "reactionTypePaid"}});
  const struct {
    ReactionType a, b;
    bool equal;
  } cases[] = {
      {ReactionType(emoji("👍")), ReactionType(emoji("👍")), true},
      {ReactionType(emoji("👍")), ReactionType(emoji("❤️")), false},
      {ReactionType(customEmoji(7)), ReactionType(customEmoji(7)), true},
      {ReactionType(customEmoji(7)), ReactionType(customEmoji(8)), false},
      {ReactionType(emoji("7")), ReactionType(customEmoji(7)), false},
      {paid, paid, true},
      {paid, ReactionType(json{{"@type", "reactionTypePaid"}}), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(reactionTypesEqual(c.a, c.b), c.equal)
        << c.a.record().dump() << " " << c.b.record().dump();
}

}  // namespace
}  // namespace lumra::telegram
