/*
 * Builds the English message table: fixed texts are copied from a static array, and messages with
 * arguments become closures, mostly made by two small helpers. S::load creates the instance and
 * registers it under "en"; look-ups then arrive through MessageCatalogues at the inherited lookup,
 * which returns a text as it stands or runs the closure on the caller's arguments. Names must
 * match the callers' spelling exactly, since an unknown name makes MessageCatalogues::message
 * return the caller's built-in text. Texts and functions share one set of names, so a name added
 * twice keeps only the later entry.
 */
#include "core/l10n/message_lookup.h"

#include <array>
#include <utility>

namespace lumra::core {

namespace {

// Each pair is a message name and its text, held as plain char pointers until the constructor
// makes strings of them. The size must change with the rows: a row too many does not compile,
// while a row too few leaves a pair of null pointers that the constructor would store under an
// empty name. Row order has no effect, because look-ups go through a hash. Keep the trailing space
// or line break of texts such as "Draft: ", as the table adds no separator when a caller appends
// to them.
const std::array<std::pair<const char*, const char*>, 173> kTexts{{
    {"aboutApp", "About app"},
    {"accounts", "Accounts"},
    {"addAccount", "Add account"},
    {"album", "Album"},
    {"audio", "Audio"},
    {"avatarWasChanged", "Avatar was changed"},
    {"avatarWasDeleted", "Avatar was deleted"},
    {"bgWasChanged", "Background was changed"},
    {"botWriteAccessAllowed", "Bot has been allowed to write messages"},
    {"calls", "Calls"},
    {"changedTheme", "Change theme"},
    {"channelDescription", "News and updates"},
    {"chatInfoBot", "Bot info"},
    {"chatInfoChannel", "Channel info"},
    {"chatInfoGroup", "Group info"},
    {"chatInfoPersonal", "Profile info"},
    {"chatListHeaderArchive", "Archive"},
    {"chatListHeaderFolder", "Folder"},
    {"chatListHeaderMain", "All chats"},
    {"chatWasShared", "Chat was shared"},
    {"closeButton", "Close"},
    {"colorScheme", "Appearance"},
    {"connectionConnected", "Connected"},
    {"connectionConnecting", "Connecting..."},
    {"connectionConnectingToProxy", "Connecting to proxy..."},
    {"connectionUpdating", "Updating..."},
    {"connectionWaitingForNetwork", "Waiting for network..."},
    {"contact", "Contact"},
    {"createButton", "Create"},
    {"createProxy", "New Proxy"},
    {"disableChatOptimizations", "Disable chat cleanup"},
    {"disableChatOptimizationsDesc", "Do not cleanup invisible messages in chats"},
    {"disableMicroAvatars", "Disable small avatars"},
    {"disableMicroAvatarsDesc", "The ones nearby user names"},
    {"disableProfileAvatars", "Disable avatars"},
    {"disableProfileAvatarsDesc", "Shown in chat lists"},
    {"document", "Document"},
    {"doneButton", "Done"},
    {"draftPrefix", "Draft: "},
    {"editProxy", "Edit Proxy"},
    {"enterPassword", "Enter Password"},
    {"error", "Error"},
    {"expiredPhoto", "Expired photo"},
    {"expiredVideo", "Expired video"},
    {"expiredVideoNote", "Expired video message"},
    {"expiredVoiceNote", "Expired voice message"},
    {"firstSettingsTitle", "Some Settings"},
    {"folderIsEmpty", "Folder is empty"},
    {"getStarted", "Get Started"},
    {"gif", "GIF"},
    {"giveaway", "Giveaway"},
    {"giveawayFinished", "Giveaway finished"},
    {"giveawayWinners", "Giveaway winners"},
    {"groupStickers", "Group stickers"},
    {"groupWasCreated", "Group was created"},
    {"hasJoinedTelegram", "has joined Telegram!"},
    {"hiddenContent", "Hidden content"},
    {"incorrectPassword", "Incorrect password"},
    {"interface", "Interface"},
    {"invoice", "Invoice"},
    {"loadingMessage", "Loading message..."},
    {"location", "Location"},
    {"login", "Login"},
    {"logout", "Log out"},
    {"messageContentUnsupported", "Unsupported message type:\n"},
    {"messageTtlChanged", "Auto-delete timer was changed"},
    {"messageWasPinned", "Message was pinned"},
    {"messages", "Messages"},
    {"messaging", "Messaging"},
    {"newVideoChat", "New video chat"},
    {"nextButton", "Next"},
    {"notificationActionMarkAsRead", "Mark as read"},
    {"notificationActionReplyHint", "Message"},
    {"notificationNewSecretChat", "New secret chat has been created"},
    {"notificationSingleTitleCall", "Call"},
    {"notificationSingleTitleNewSecretChat", "Secret chat"},
    {"notificationSingleTitleScheduledMessage", "Scheduled message"},
    {"notifications", "Notifications"},
    {"notificationsChannelChannels", "Channels"},
    {"notificationsChannelGroups", "Groups"},
    {"notificationsChannelMentions", "Mentions"},
    {"notificationsChannelMentionsDesc", "All your mentions from group chats"},
    {"notificationsChannelMessages", "Messages"},
    {"notificationsChannelMessagesDesc",
     "All new messages in chats where you've enabled notifications (both group and personal ones)"},
    {"notificationsChannelOther", "Other"},
    {"notificationsChannelOtherDesc",
     "All notifications which do not contain messages or mentions"},
    {"notificationsChannelPrivateChats", "Private chats"},
    {"officialChannel", "Official channel"},
    {"optimizeStorageUsage", "Optimize storage"},
    {"optmizing", "Optimizing..."},
    {"paidMedia", "Paid media"},
    {"password", "Password"},
    {"paymentRefunded", "Payment was refunded"},
    {"paymentSuccessful", "Payment was successful"},
    {"photo", "Photo"},
    {"poll", "Poll"},
    {"premiumGiftCode", "Premium gift code"},
    {"prerenderAllMessages", "Pre-render all messages"},
    {"prerenderAllMessagesDesc", "May help with jumping messages list issue"},
    {"proximityAlert", "Proximity alert"},
    {"proxyAdd", "Add proxy"},
    {"proxyConnectionDisconnected", "Disconnected"},
    {"proxyInsecure", "Insecure"},
    {"proxyPassword", "Password"},
    {"proxyPort", "Proxy port"},
    {"proxySecret", "Secret"},
    {"proxyServer", "Proxy server"},
    {"proxySettingsButton", "Proxy Settings"},
    {"proxySettingsMainToggle", "Proxy"},
    {"proxySettingsTitle", "Proxy Settings"},
    {"proxyType", "Proxy type"},
    {"proxyTypeHTTP", "HTTP"},
    {"proxyTypeMTProto", "MTProto"},
    {"proxyTypePickerTitle", "Select Proxy Type"},
    {"proxyTypeSOCKS5", "SOCKS5"},
    {"proxyUser", "Username"},
    {"qrInstruction",
     "1. Open Telegram on your phone\n\n2. Go to Settings > Devices > Link Desktop Device\n\n3. "
     "Scan this image to Log In"},
    {"qrScanTitle", "Scan to Login"},
    {"recentStickers", "Recent stickers"},
    {"removeButton", "Remove"},
    {"roleDesigner", "UX/UI designer"},
    {"roleFounder", "Founder & developer"},
    {"roleTranslators", "All of our translators!"},
    {"roleTranslatorsTitle", "Crowdin translators"},
    {"runInBackground", "Notifications"},
    {"runInBackgroundDesc", "Enable Firebase service"},
    {"scheduledVideoChat", "Scheduled video chat"},
    {"screenshotWasTaken", "Screenshot was taken"},
    {"secretChats", "Secret chats"},
    {"sectionAppearance", "Appearance"},
    {"sectionPerformance", "Performance"},
    {"selectShapeTitle", "Select Watch Shape"},
    {"selectThemeTitle", "Select Theme"},
    {"send", "Send"},
    {"sendFile", "Send file"},
    {"sendMediaGIFTitle", "Pick a GIF"},
    {"sendMediaPhotoTitle", "Pick a photo"},
    {"sendMediaStickerTitle", "Pick a sticker"},
    {"sendTextMessageTitle", "Type a message"},
    {"sendVoiceMessageTitle", "Record voice note"},
    {"settings", "Settings"},
    {"sharedUsers", "Shared users"},
    {"someone", "Someone"},
    {"someoneJoinedByRequest", "Someone was approved to join"},
    {"someoneJoinedViaLink", "Someone joined via link"},
    {"something", "Something"},
    {"stickersCountInRow", "Media count per row"},
    {"stickersCountInRowDesc", "Used in media pickers"},
    {"storage", "Storage"},
    {"storageFreeSpace", "Free space"},
    {"storageTolvaineData", "Tolvaine data"},
    {"storageNonTolvaine", "Other apps"},
    {"story", "Story"},
    {"suggestedAvatar", "Suggested avatar"},
    {"templateTitleRepliesBot", "Replies"},
    {"templateTitleSavedMessages", "Saved Messages"},
    {"tgPassport", "Telegram Passport"},
    {"titleWasChanged", "Title was changed"},
    {"topicWasClosed", "Topic was closed"},
    {"topicWasHidden", "Topic was hidden"},
    {"topicWasOpened", "Topic was opened"},
    {"topicWasShown", "Topic was shown"},
    {"uiScale", "Inteface scale"},
    {"unsupported", "Unsupported"},
    {"upgradedToSupergroup", "Upgraded to supergroup"},
    {"video", "Video"},
    {"videoChatInvitation", "Video chat invitation"},
    {"videoNote", "Video note"},
    {"voiceNote", "Voice note"},
    {"watchShape", "Watch screen shape"},
    {"whereToScan", "Where to scan?"},
    {"you", "You"},
    {"youHaveBoostedChat", "You've boosted chat"},
}};

// "prefix" {1} "suffix"
MessageTable::Function around(QString prefix, QString suffix = {}) {
  // The strings are captured by copy because the closure lives on in the table after around() has
  // returned. Nothing is inserted between the parts, so spaces, quotes and brackets belong in
  // prefix and suffix: "Call (" and ")" around "1:05" give "Call (1:05)". With no argument,
  // messageArg throws RangeError rather than leaving a gap.
  return [prefix, suffix](const MessageArgs& args) {
    return prefix + messageArg(args, 0).text() + suffix;
  };
}

// {1} " " + plural({1}: one / other), with the text before and after.
MessageTable::Function counted(QString prefix, QString middle, QString one, QString other,
                               QString suffix = {}) {
  // One argument serves twice: its text is printed and its number picks the word, so the two
  // cannot disagree about which value is counted. With the Premium entry below, 1 gives "Premium
  // (1 month)" and 12 gives "Premium (12 months)". A text argument works too if it parses as a
  // number; one that does not is read as 0, which selects `other`.
  return [=](const MessageArgs& args) {
    const MessageArg& count = messageArg(args, 0);
    return prefix + count.text() + middle + plural(count.number(), one, other) + suffix;
  };
}

}  // namespace

// Every entry has to be added here: S::load shares the finished object as const, and
// MessageCatalogues reads it without holding its lock. Adding entries after registration would
// race with look-ups on other threads.
MessageLookup::MessageLookup() {
  // Names are read as Latin-1 and texts as UTF-8, so a text may hold any character while a name
  // should stay within ASCII.
  for (const auto& [name, text] : kTexts)
    addText(QString::fromLatin1(name), QString::fromUtf8(text));

  // Takes two arguments in this order, version and then the part in brackets: "1.2" and "34" give
  // "Version 1.2 (34)". Passing just one throws RangeError for argument 2. Further arguments would
  // be ignored.
  addFunction("appVersion", [](const MessageArgs& args) {
    return "Version " + messageArg(args, 0).text() + " (" + messageArg(args, 1).text() + ")";
  });
  // Unlike the fixed "draftPrefix" text, this message takes what follows the prefix as its
  // argument: "Intro" gives "Audio: Intro". Callers must not append it themselves as well, or it
  // would appear twice.
  addFunction("audioPrefix", around("Audio: "));
  addFunction("callWithTime", around("Call (", ")"));
  addFunction("chatBlocLoadingError", around("Failed to load chat: "));
  // An empty prefix puts the argument at the start of the sentence, so the suffix has to carry its
  // own leading space.
  addFunction("chatMembersWereAdded", around({}, " and others were added"));
  addFunction("chatViewMessageNotFoundError", around("Message ", " was not found"));
  addFunction("contactPrefix", around("Contact: "));
  addFunction("documentPrefix", around("[Document] "));
  // The quotation marks are part of the message, so the argument is the bare title: News gives
  // Edited "News" topic.
  addFunction("editedForumTopic", around("Edited \"", "\" topic"));
  // The middle part holds the spaces on both sides of its word: 1 gives "1 forwarded message" and
  // 3 gives "3 forwarded messages". Zero takes the plural as well.
  addFunction("forwardedMessagesPlural", counted({}, " forwarded ", "message", "messages"));
  addFunction("newForumTopic", around("New \"", "\" topic"));
  addFunction("notificationCalls", counted({}, " incoming ", "call", "calls"));
  addFunction("notificationMentions", counted({}, " unread ", "mention", "mentions"));
  addFunction("notificationMessages", counted({}, " unread ", "message", "messages"));
  addFunction("notificationTextCall", around({}, " is calling you..."));
  addFunction("notificationTextSecretChat",
              around({}, " has just created a secret chat with you!"));
  addFunction("photoPrefix", around("[Photo] "));
  addFunction("pollPrefix", around("[Poll] "));
  addFunction("poweredByTdlib", around("Powered by TDLib "));
  addFunction("premiumWithMonthsCount", counted("Premium (", " ", "month", "months", ")"));
  addFunction("proxyConnectionLastUsedDate", around("Last used: "));
  addFunction("scoredSomeScoreInGame", around("Scored ", " in game"));
  // Returns the word alone, without the number: 1 gives "second" and 30 gives "seconds". It
  // therefore cannot use counted(), which prints the count, and the caller has to show the number
  // itself.
  addFunction("secondsCountPlural", [](const MessageArgs& args) {
    return plural(messageArg(args, 0).number(), "second", "seconds");
  });
  addFunction("starsWithCount", counted({}, " Telegram ", "Star", "Stars"));
  addFunction("stickerPlainTexted", around({}, " Sticker"));
  addFunction("storyWithDuration", around("Story (", ")"));
  addFunction("userHasLeft", around({}, " has left"));
  // The argument is printed as it comes, with no time formatting: the number 65 gives "Video call
  // (65)", so a caller wanting "1:05" must pass that text.
  addFunction("videoCallWithTime", around("Video call (", ")"));
  addFunction("videoChatWithTime", around("Video chat (", ")"));
  addFunction("videoNoteWithTime", around("Video note (", ")"));
  addFunction("videoPrefix", around("[Video] "));
  addFunction("voiceNoteWithTime", around("Voice note (", ")"));
}

}  // namespace lumra::core
