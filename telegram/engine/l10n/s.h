/*
 * Offers the engine's texts as getters, so callers write a method name and typed arguments instead
 * of a key string. Every getter ends in the private text, which asks the registry and then the
 * engine's catalogue. An instance has no fields and caches nothing, so each call looks its key up
 * afresh. load must come before current, and the getters are reached through the reference that
 * either of them returns.
 */
#pragma once

#include <QString>

#include "core/l10n/app_locale.h"
#include "core/l10n/message_arg.h"

namespace lumra::telegram {

// The engine's texts by key. The catalogue registered for "en" answers first (the app's, when
// it registered before the engine); a key it lacks reads as the engine's own text.
class S {
 public:
  // Registers the engine's catalogue unless "en" has one, makes "en" the default locale and
  // makes a new instance current.
  static S& load();
  // False, registering nothing, for any locale but English.
  static bool initializeMessages(const core::AppLocale& locale);
  // StateError before `load`.
  static const S& current();

  // From here to youHaveBoostedChat the getters take no argument, so text runs with its empty
  // default list. Each key repeats the method's name letter for letter. The compiler can't check
  // that: a wrong key still builds and comes back at run time as the key itself. A new getter
  // therefore needs a catalogue entry of exactly the same spelling.
  QString audio() const { return text("audio"); }
  QString avatarWasChanged() const { return text("avatarWasChanged"); }
  QString avatarWasDeleted() const { return text("avatarWasDeleted"); }
  QString bgWasChanged() const { return text("bgWasChanged"); }
  QString botWriteAccessAllowed() const { return text("botWriteAccessAllowed"); }
  QString changedTheme() const { return text("changedTheme"); }
  QString chatWasShared() const { return text("chatWasShared"); }
  // One of the ten keys that the engine's own table supplies. When another catalogue holds "en"
  // and lacks the key, text falls through to that table and returns "Checklist".
  QString checklist() const { return text("checklist"); }
  QString checklistTasksAdded() const { return text("checklistTasksAdded"); }
  QString checklistTasksDone() const { return text("checklistTasksDone"); }
  QString directMessagePriceChanged() const { return text("directMessagePriceChanged"); }
  QString document() const { return text("document"); }
  QString error() const { return text("error"); }
  QString expiredPhoto() const { return text("expiredPhoto"); }
  QString expiredVideo() const { return text("expiredVideo"); }
  QString expiredVideoNote() const { return text("expiredVideoNote"); }
  QString expiredVoiceNote() const { return text("expiredVoiceNote"); }
  QString gif() const { return text("gif"); }
  QString gift() const { return text("gift"); }
  QString giveaway() const { return text("giveaway"); }
  QString giveawayFinished() const { return text("giveawayFinished"); }
  QString giveawayWinners() const { return text("giveawayWinners"); }
  QString groupCall() const { return text("groupCall"); }
  QString groupWasCreated() const { return text("groupWasCreated"); }
  // Takes no name, unlike userHasLeft: the lookup gets no argument, so a text with a place for a
  // name couldn't be filled from here.
  QString hasJoinedTelegram() const { return text("hasJoinedTelegram"); }
  QString location() const { return text("location"); }
  QString messageTtlChanged() const { return text("messageTtlChanged"); }
  QString messageWasPinned() const { return text("messageWasPinned"); }
  QString newVideoChat() const { return text("newVideoChat"); }
  QString paidMedia() const { return text("paidMedia"); }
  // Not interchangeable with directMessagePriceChanged: the engine's table has "Paid message price
  // changed" for this key and "Direct message price changed" for the other.
  QString paidMessagePriceChanged() const { return text("paidMessagePriceChanged"); }
  QString paidMessagesRefunded() const { return text("paidMessagesRefunded"); }
  QString paymentRefunded() const { return text("paymentRefunded"); }
  QString paymentSuccessful() const { return text("paymentSuccessful"); }
  QString photo() const { return text("photo"); }
  QString premiumGiftCode() const { return text("premiumGiftCode"); }
  QString proximityAlert() const { return text("proximityAlert"); }
  // A whole text of its own, "Refunded upgraded gift" in the engine's table, not one put together
  // from upgradedGift; a change to either leaves the other as it was.
  QString refundedUpgradedGift() const { return text("refundedUpgradedGift"); }
  QString scheduledVideoChat() const { return text("scheduledVideoChat"); }
  QString screenshotWasTaken() const { return text("screenshotWasTaken"); }
  QString sharedUsers() const { return text("sharedUsers"); }
  QString someone() const { return text("someone"); }
  QString someoneJoinedByRequest() const { return text("someoneJoinedByRequest"); }
  QString someoneJoinedViaLink() const { return text("someoneJoinedViaLink"); }
  QString something() const { return text("something"); }
  QString story() const { return text("story"); }
  QString suggestedAvatar() const { return text("suggestedAvatar"); }
  QString tgPassport() const { return text("tgPassport"); }
  QString titleWasChanged() const { return text("titleWasChanged"); }
  QString topicWasClosed() const { return text("topicWasClosed"); }
  QString topicWasHidden() const { return text("topicWasHidden"); }
  QString topicWasOpened() const { return text("topicWasOpened"); }
  QString topicWasShown() const { return text("topicWasShown"); }
  QString unsupported() const { return text("unsupported"); }
  QString upgradedGift() const { return text("upgradedGift"); }
  QString upgradedToSupergroup() const { return text("upgradedToSupergroup"); }
  QString video() const { return text("video"); }
  QString videoChatInvitation() const { return text("videoChatInvitation"); }
  QString you() const { return text("you"); }
  QString youHaveBoostedChat() const { return text("youHaveBoostedChat"); }

  // From here to voiceNoteWithTime each getter passes one string as the sole element of the
  // argument list. The string goes in as given: nothing is trimmed, and an empty one isn't
  // replaced. Where there is no title or caption, the plain getters audio, document, photo and
  // video look up a text without an argument.
  QString audioPrefix(const QString& title) const { return text("audioPrefix", {title}); }
  // The duration arrives as finished text. No getter here formats seconds, so the caller decides
  // whether 65 seconds read "1:05" or "65", and has to do it alike for the other WithTime getters.
  QString callWithTime(const QString& duration) const { return text("callWithTime", {duration}); }
  // Expects the names already joined into one string; the separator and the order are up to the
  // caller.
  QString chatMembersWereAdded(const QString& names) const { return text("chatMembersWereAdded", {names}); }
  QString contactPrefix(const QString& name) const { return text("contactPrefix", {name}); }
  QString documentPrefix(const QString& caption) const { return text("documentPrefix", {caption}); }
  QString editedForumTopic(const QString& name) const { return text("editedForumTopic", {name}); }
  QString newForumTopic(const QString& name) const { return text("newForumTopic", {name}); }
  QString photoPrefix(const QString& caption) const { return text("photoPrefix", {caption}); }
  QString pollPrefix(const QString& question) const { return text("pollPrefix", {question}); }
  QString stickerPlainTexted(const QString& emoji) const { return text("stickerPlainTexted", {emoji}); }
  QString storyWithDuration(const QString& duration) const { return text("storyWithDuration", {duration}); }
  QString userHasLeft(const QString& name) const { return text("userHasLeft", {name}); }
  QString videoCallWithTime(const QString& duration) const { return text("videoCallWithTime", {duration}); }
  QString videoChatWithTime(const QString& duration) const { return text("videoChatWithTime", {duration}); }
  QString videoNoteWithTime(const QString& duration) const { return text("videoNoteWithTime", {duration}); }
  QString videoPrefix(const QString& caption) const { return text("videoPrefix", {caption}); }
  QString voiceNoteWithTime(const QString& duration) const { return text("voiceNoteWithTime", {duration}); }
  // From here on the argument is a qint64 and is handed over as a number, not as text the caller
  // has formatted. How it is shown is left to the catalogue lookup.
  QString forwardedMessagesPlural(qint64 count) const { return text("forwardedMessagesPlural", {count}); }
  QString premiumWithMonthsCount(qint64 count) const { return text("premiumWithMonthsCount", {count}); }
  // No range check is made: a zero or negative score is passed on unchanged.
  QString scoredSomeScoreInGame(qint64 score) const { return text("scoredSomeScoreInGame", {score}); }
  QString starsWithCount(qint64 count) const { return text("starsWithCount", {count}); }

 private:
  // Private, so outside code can't construct an instance in place of load. For the same reason
  // load uses new directly, as std::make_unique couldn't reach this constructor.
  S() = default;
  // The key is read as Latin-1, so it should stay plain ASCII. The list a getter builds in braces
  // is a temporary that lives only until the call returns; keeping a reference to it would leave
  // it dangling.
  QString text(const char* key, const core::MessageArgs& args = {}) const;
};

}  // namespace lumra::telegram
