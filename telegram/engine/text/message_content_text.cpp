/*
 * Gives the one-line plain text of a message content. plainTextSync hands a table of functions
 * keyed by type to lookUp, which picks the one for the content's type and calls it with the
 * current texts. The plain_text helpers build table entries or do their work, and the small
 * formatters for durations, audio titles and names also serve the rich preview. Nothing here waits
 * for data, so a text that would need a user's name says "someone" instead.
 */
#include "telegram/engine/text/message_content_text.h"

#include <functional>
#include <string>
#include <unordered_map>

#include "telegram/engine/l10n/s.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/engine/text/plain_text_table.h"
#include "telegram/engine/text/td_text.h"

namespace lumra::telegram {

using nlohmann::json;
using namespace plain_text;

namespace {

// Pads to two digits but never cuts: 5 gives "05" and 123 stays "123".
QString padded(qint64 value) {
  return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

// Built once, on the first call. An entry may use only the content and texts it is called with,
// since it is shared by all messages. A type without an entry yields no text at all, which callers
// can tell from an empty text. The rich preview takes many of its texts from here, so a change of
// wording shows there too.
const std::unordered_map<std::string, PlainText>& plainTexts() {
  static const std::unordered_map<std::string, PlainText> texts{
      {"messageText", field("text", "text")},
      {"messageAnimation", fixed(&S::gif)},
      {"messageAudio",
       [](const json& c, const S& s) {
         // The caption is not used: the title, or what stands in for it, follows the prefix.
         return s.audioPrefix(AudioName::displayTitle(td::objectAt(c, {"audio"})));
       }},
      {"messageDocument",
       [](const json& c, const S&) { return captioned(c, &S::documentPrefix, &S::document); }},
      {"messagePaidMedia", fixed(&S::paidMedia)},
      {"messagePhoto",
       [](const json& c, const S&) { return captioned(c, &S::photoPrefix, &S::photo); }},
      {"messageSticker",
       [](const json& c, const S& s) { return s.stickerPlainTexted(td::textAt(c, {"sticker", "emoji"})); }},
      {"messageVideo",
       [](const json& c, const S&) { return captioned(c, &S::videoPrefix, &S::video); }},
      {"messageVideoNote",
       [](const json& c, const S& s) {
         // The duration sits inside the video_note object, not on the content itself.
         return s.videoNoteWithTime(plain_text::durationAt(c, "video_note"));
       }},
      {"messageVoiceNote",
       [](const json& c, const S& s) {
         return s.voiceNoteWithTime(plain_text::durationAt(c, "voice_note"));
       }},
      {"messageExpiredPhoto", fixed(&S::expiredPhoto)},
      {"messageExpiredVideo", fixed(&S::expiredVideo)},
      {"messageExpiredVideoNote", fixed(&S::expiredVideoNote)},
      {"messageExpiredVoiceNote", fixed(&S::expiredVoiceNote)},
      {"messageLocation", fixed(&S::location)},
      {"messageVenue", fixed(&S::location)},
      {"messageContact",
       [](const json& c, const S& s) {
         // A contact carries its own name fields, so no user has to be fetched.
         return s.contactPrefix(DisplayUserName::displayName(td::objectAt(c, {"contact"})));
       }},
      {"messageAnimatedEmoji", field("emoji")},
      {"messageDice", field("emoji")},
      {"messageGame", field("game", "title")},
      {"messagePoll",
       [](const json& c, const S& s) { return s.pollPrefix(td::textAt(c, {"poll", "question", "text"})); }},
      {"messageStory", fixed(&S::story)},
      {"messageChecklist", fixed(&S::checklist)},
      {"messageInvoice", field("product_info", "title")},
      // The one-line text says "Call" for voice and video calls alike.
      {"messageCall",
       [](const json& c, const S& s) {
         // The null object name means that the duration is a field of the content itself.
         return s.callWithTime(plain_text::durationAt(c, nullptr));
       }},
      {"messageGroupCall", fixed(&S::groupCall)},
      {"messageVideoChatScheduled", fixed(&S::scheduledVideoChat)},
      {"messageVideoChatStarted", fixed(&S::newVideoChat)},
      {"messageVideoChatEnded",
       [](const json& c, const S& s) {
         return s.videoChatWithTime(plain_text::durationAt(c, nullptr));
       }},
      {"messageInviteVideoChatParticipants", fixed(&S::videoChatInvitation)},
      {"messageBasicGroupChatCreate", fixed(&S::groupWasCreated)},
      {"messageSupergroupChatCreate", fixed(&S::groupWasCreated)},
      {"messageChatChangeTitle", fixed(&S::titleWasChanged)},
      {"messageChatChangePhoto", fixed(&S::avatarWasChanged)},
      {"messageChatDeletePhoto", fixed(&S::avatarWasDeleted)},
      {"messageChatAddMembers",
       [](const json&, const S& s) { return s.chatMembersWereAdded(s.someone()); }},
      {"messageChatJoinByLink", fixed(&S::someoneJoinedViaLink)},
      {"messageChatJoinByRequest", fixed(&S::someoneJoinedByRequest)},
      {"messageChatDeleteMember", [](const json&, const S& s) { return s.userHasLeft(s.someone()); }},
      {"messageChatUpgradeTo", fixed(&S::upgradedToSupergroup)},
      {"messageChatUpgradeFrom", fixed(&S::upgradedToSupergroup)},
      {"messagePinMessage", fixed(&S::messageWasPinned)},
      {"messageScreenshotTaken", fixed(&S::screenshotWasTaken)},
      {"messageChatSetBackground", fixed(&S::bgWasChanged)},
      {"messageChatSetTheme", fixed(&S::changedTheme)},
      {"messageChatSetMessageAutoDeleteTime", fixed(&S::messageTtlChanged)},
      {"messageChatBoost", fixed(&S::youHaveBoostedChat)},
      {"messageForumTopicCreated",
       [](const json& c, const S& s) { return s.newForumTopic(td::textAt(c, {"name"})); }},
      {"messageForumTopicEdited",
       [](const json& c, const S& s) { return s.editedForumTopic(td::textAt(c, {"name"})); }},
      {"messageForumTopicIsClosedToggled",
       [](const json& c, const S& s) {
         // A missing flag counts as false, so the topic reads as opened.
         return c.value("is_closed", false) ? s.topicWasClosed() : s.topicWasOpened();
       }},
      {"messageForumTopicIsHiddenToggled",
       [](const json& c, const S& s) {
         // As above, a missing flag reads as shown.
         return c.value("is_hidden", false) ? s.topicWasHidden() : s.topicWasShown();
       }},
      {"messageSuggestProfilePhoto", fixed(&S::suggestedAvatar)},
      {"messageCustomServiceAction", field("text")},
      {"messageGameScore",
       [](const json& c, const S& s) { return s.scoredSomeScoreInGame(td::int64Field(c, "score")); }},
      {"messagePaymentSuccessful", fixed(&S::paymentSuccessful)},
      {"messagePaymentSuccessfulBot", fixed(&S::unsupported)},
      {"messagePaymentRefunded", fixed(&S::paymentRefunded)},
      {"messageGiftedPremium",
       [](const json& c, const S& s) { return s.premiumWithMonthsCount(td::int64Field(c, "month_count")); }},
      {"messagePremiumGiftCode", fixed(&S::premiumGiftCode)},
      {"messageGiveawayCreated", fixed(&S::giveaway)},
      {"messageGiveaway", fixed(&S::giveaway)},
      {"messageGiveawayCompleted", fixed(&S::giveawayFinished)},
      {"messageGiveawayWinners", fixed(&S::giveawayWinners)},
      {"messageGiftedStars",
       [](const json& c, const S& s) { return s.starsWithCount(td::int64Field(c, "star_count")); }},
      {"messageGiveawayPrizeStars", fixed(&S::giveaway)},
      {"messageGift", fixed(&S::gift)},
      {"messageUpgradedGift", fixed(&S::upgradedGift)},
      {"messageRefundedUpgradedGift", fixed(&S::refundedUpgradedGift)},
      {"messagePaidMessagesRefunded", fixed(&S::paidMessagesRefunded)},
      {"messagePaidMessagePriceChanged", fixed(&S::paidMessagePriceChanged)},
      {"messageDirectMessagePriceChanged", fixed(&S::directMessagePriceChanged)},
      {"messageChecklistTasksDone", fixed(&S::checklistTasksDone)},
      {"messageChecklistTasksAdded", fixed(&S::checklistTasksAdded)},
      {"messageContactRegistered", fixed(&S::hasJoinedTelegram)},
      {"messageUsersShared", fixed(&S::sharedUsers)},
      {"messageChatShared", fixed(&S::chatWasShared)},
      {"messageBotWriteAccessAllowed", fixed(&S::botWriteAccessAllowed)},
      {"messageWebAppDataSent", fixed(&S::unsupported)},
      {"messageWebAppDataReceived", fixed(&S::unsupported)},
      {"messagePassportDataSent", fixed(&S::tgPassport)},
      {"messagePassportDataReceived", fixed(&S::unsupported)},
      {"messageProximityAlertTriggered", fixed(&S::proximityAlert)},
      {"messageUnsupported", fixed(&S::unsupported)},
  };
  return texts;
}

}  // namespace

namespace plain_text {

// Reads the duration from the named inner object, or from the content when object is null. A
// duration of 0 gives "0 seconds".
QString durationAt(const json& content, const char* object) {
  const json& holder = object ? td::objectAt(content, {object}) : content;
  return StringDuration::durationFromSeconds(td::int64Field(holder, "duration"));
}

// A caption goes through the prefix text, and an empty one gives the bare label, so a prefix never
// stands with nothing after it. It fetches the current texts itself, which is why the entries
// calling it ignore the texts they are handed.
QString captioned(const json& content, QString (S::*prefix)(const QString&) const,
                  QString (S::*label)() const) {
  const S& s = S::current();
  const QString caption = td::textAt(content, {"caption", "text"});
  return caption.isEmpty() ? (s.*label)() : (s.*prefix)(caption);
}

// Keeps a pointer to the getter, not its result, so the label is read anew at each call and
// follows the texts current then.
PlainText fixed(QString (S::*label)() const) {
  return [label](const json&, const S& s) { return (s.*label)(); };
}

// Reads one level deep without inner and two with it: field("emoji") takes the content's "emoji",
// field("game", "title") the "title" within "game". The function keeps the bare pointers, so both
// names must outlive it, as string literals do.
PlainText field(const char* name, const char* inner) {
  return [name, inner](const json& content, const S&) {
    return inner ? td::textAt(content, {name, inner}) : td::textAt(content, {name});
  };
}

// No value means that the type has no entry; a known type whose field is empty still gives an
// empty string. The current texts are asked for only after a match, so an unknown type does not
// need them.
std::optional<QString> lookUp(const std::unordered_map<std::string, PlainText>& texts,
                              const json& content) {
  const auto it = texts.find(std::string(td::typeOf(content)));
  if (it == texts.end()) return std::nullopt;
  return it->second(content, S::current());
}

}  // namespace plain_text

QString StringDuration::durationFromSeconds(qint64 seconds) {
  const qint64 hours = seconds / 3600;
  // Takes the full hours out of the minutes: 3725 seconds are 62 minutes, and 62 % 60 leaves 2
  // beside 1 hour, with 5 seconds over, so the result is "01:02:05".
  const qint64 minutes = (seconds / 60) % 60;
  const qint64 rest = seconds % 60;
  // Both parts must be zero. Testing the minutes alone would catch 3605 seconds, which is one
  // hour, no minutes and 5 seconds. So 59 gives "59 seconds" and 60 gives "01:00".
  if (hours == 0 && minutes == 0) return QString::number(rest) + QStringLiteral(" seconds");
  // The hours appear only from one hour on, and they may grow past two digits: 360000 seconds give
  // "100:00:00".
  const QString hoursPart = hours >= 1 ? padded(hours) + ':' : QString();
  return hoursPart + padded(minutes) + ':' + padded(rest);
}

QString AudioName::displayTitle(const json& audio) {
  // The order is the preference: the first text that is not empty wins, so a track with no title
  // but a performer shows the performer.
  for (const char* name : {"title", "performer", "file_name"}) {
    const QString text = td::textAt(audio, {name});
    if (!text.isEmpty()) return text;
  }
  return S::current().audio();
}

// The check on the last name avoids a trailing space for people who have only a first name.
QString squashName(const QString& first, const QString& last) {
  return last.isEmpty() ? first : first + ' ' + last;
}

// Works for users and contacts alike because it reads only the two name fields, which both carry.
QString DisplayUserName::displayName(const json& person) {
  return squashName(td::textAt(person, {"first_name"}), td::textAt(person, {"last_name"}));
}

std::optional<QString> StringMessageContent::plainTextSync(const json& content) {
  return plain_text::lookUp(plainTexts(), content);
}

}  // namespace lumra::telegram
