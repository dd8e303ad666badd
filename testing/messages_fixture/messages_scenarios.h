#pragma once

#include <QDateTime>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testing/messages_fixture/messages_fixture.h"

namespace lumra::testing {

// One person under three services: the chats "iMessage;-;", "SMS;-;" and "RCS;-;" + address,
// an iMessage and an SMS handle, and five messages spread over the twins one minute apart (one
// of them joined to two twins). Without the iMessage chat: the SMS chat alone, with all five.
struct TwinsScenario {
  std::string address{};
  std::int64_t imessageHandle = 0;
  std::int64_t smsHandle = 0;
  std::int64_t imessageChat = 0;
  std::int64_t smsChat = 0;
  std::int64_t rcsChat = 0;
  std::vector<std::string> messageGuids{};  // oldest first, each once
  std::string sharedGuid{};                 // the message joined to two twins
};
TwinsScenario addTwinChats(MessagesFixture& fixture, const std::string& address,
                           const QDateTime& start, bool withImessageChat = true);

// A group (style 43) with members, messages from them and from the user; when named, the name as
// its display name and a rename row to it.
struct GroupScenario {
  std::string guid{};
  std::int64_t chatId = 0;
  std::vector<std::string> members{};
  std::vector<std::int64_t> memberHandles{};
  std::vector<std::string> messageGuids{};  // oldest first
  std::string renameGuid{};  // empty when unnamed
};
GroupScenario addGroupChat(MessagesFixture& fixture, const std::string& guid,
                           const std::vector<std::string>& members, const QDateTime& start,
                           const std::optional<std::string>& name = "Weekend plans");

// Tapback rows on `target` (a message of `chatId`): a love added and removed by `handleId`, a
// like by the user through "bp:", a custom emoji added and removed, and a sticker.
struct TapbackScenario {
  std::string loveAdded, loveRemoved, likeFromMe, emojiAdded, emojiRemoved, sticker;
};
TapbackScenario addTapbacks(MessagesFixture& fixture, std::int64_t chatId, std::int64_t handleId,
                            const std::string& target, const QDateTime& start);

// A message and two replies in its thread.
struct ThreadScenario {
  std::string originator{};
  std::vector<std::string> replies{};
};
ThreadScenario addThread(MessagesFixture& fixture, std::int64_t chatId, std::int64_t handleId,
                         const QDateTime& start);

// Messages with attachments: an image (HEIC), an audio message, a sticker, and one whose
// attachment row has no transfer name next to a good one.
struct AttachmentsScenario {
  std::string image, audio, sticker, missingTransferName;
};
AttachmentsScenario addAttachments(MessagesFixture& fixture, std::int64_t chatId,
                                   std::int64_t handleId, const QDateTime& start);

// Bodies: only an archived body, a text next to another body, a text of the placeholder
// U+FFFC, a body of blanks around text and U+FFFC, and a body with letters outside ASCII.
struct BodiesScenario {
  std::string bodyOnly, textAndBody, placeholderOnly, paddedBody, nonAscii;
};
BodiesScenario addBodies(MessagesFixture& fixture, std::int64_t chatId, std::int64_t handleId,
                         const QDateTime& start);

// A message whose row is deleted while its chat_message_join row stays; answers its guid.
std::string addOrphanJoinRow(MessagesFixture& fixture, std::int64_t chatId, const QDateTime& at);

// Two messages around the millisecond `bound`: 300 ns after it (the same millisecond) and one
// millisecond later.
struct MillisecondScenario {
  std::string sameMillisecond, nextMillisecond;
};
MillisecondScenario addMillisecondDates(MessagesFixture& fixture, std::int64_t chatId,
                                        std::int64_t handleId, const QDateTime& bound);

// An outgoing message that failed to send (error 22).
std::string addErrorRow(MessagesFixture& fixture, std::int64_t chatId, const QDateTime& at);

// `count` incoming messages written in one transaction, one second apart; answers their guids.
std::vector<std::string> addBurst(MessagesFixture& fixture, std::int64_t chatId,
                                  std::int64_t handleId, int count, const QDateTime& start);

// Every scenario above in one database, as the command-line program writes it.
void addAllScenarios(MessagesFixture& fixture);

// `chats` one-to-one chats with `messagesPerChat` messages each, a tenth of them with an
// attachment and a third as archived bodies only, written in large transactions.
void addBulk(MessagesFixture& fixture, int chats, int messagesPerChat, const QDateTime& start);

}  // namespace lumra::testing
