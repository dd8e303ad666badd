/*
 * Writes small, fixed message scenarios into a fixture, one function for each situation a reader
 * of the database has to cope with, plus bulk data for volume. Twin and group scenarios create
 * their own handles and chats; most others add rows to a chat and handle passed in as row ids.
 * GUIDs are built from a prefix and a number and dates from a start time, so tests can predict
 * both, and the returned GUIDs let them find the rows. addAllScenarios shows the needed order: the
 * chats first, then the scenarios that live in them.
 */
#include "testing/messages_fixture/messages_scenarios.h"

namespace lumra::testing {

namespace {

std::int64_t at(const QDateTime& start, int seconds) {
  return messagesDate(start.addSecs(seconds));
}

// guid("body-7", 2) gives "body-7-2". The prefixes carry a chat id, an address or a target, so
// that scenarios in different chats don't collide.
std::string guid(const std::string& prefix, int number) {
  return prefix + "-" + std::to_string(number);
}

}  // namespace

// Creates several chats for one address that differ by service, then five messages spread over
// them, a minute apart. Without the iMessage chat there is no RCS chat either, and their ids in
// the result are not assigned.
TwinsScenario addTwinChats(MessagesFixture& fixture, const std::string& address,
                           const QDateTime& start, bool withImessageChat) {
  TwinsScenario s{.address = address};
  // The same address under two services makes two handle rows, so neither the address nor the
  // handle id alone identifies the person's chats.
  s.imessageHandle = fixture.addHandle({address, "iMessage"});
  s.smsHandle = fixture.addHandle({address, "SMS"});
  if (withImessageChat) {
    s.imessageChat = fixture.addChat({.guid = "iMessage;-;" + address,
                                      .chatIdentifier = address,
                                      .handles = {s.imessageHandle}});
  }
  s.smsChat = fixture.addChat({.guid = "SMS;-;" + address,
                               .chatIdentifier = address,
                               .serviceName = "SMS",
                               .handles = {s.smsHandle}});
  if (withImessageChat) {
    // The RCS chat joins the SMS handle; no handle is added for RCS.
    s.rcsChat = fixture.addChat({.guid = "RCS;-;" + address,
                                 .chatIdentifier = address,
                                 .serviceName = "RCS",
                                 .handles = {s.smsHandle}});
  }
  const std::string prefix = "twin-" + address;
  // Without the iMessage chat every message goes to the SMS chat.
  const auto imessage = withImessageChat ? s.imessageChat : s.smsChat;
  const auto rcs = withImessageChat ? s.rcsChat : s.smsChat;
  // With both chats present, one message row gets two join rows, so a reader that merges the twins
  // meets it twice and has to count it once.
  const auto shared = withImessageChat ? std::vector{s.imessageChat, s.smsChat}
                                       : std::vector{s.smsChat};
  struct Row {
    std::vector<std::int64_t> chats;
    std::int64_t handle;
    bool fromMe;
    std::string service;
    std::string text;
  };
  // The order is fixed: the position gives the GUID number and the date, and the row at index 3
  // has to stay the shared one because sharedGuid is read from there.
  const std::vector<Row> rows = {
      {{imessage}, s.imessageHandle, false, "iMessage", "Hello over iMessage"},
      {{s.smsChat}, s.smsHandle, true, "SMS", "Reply over SMS"},
      {{rcs}, s.smsHandle, false, "RCS", "Hello over RCS"},
      {shared, s.imessageHandle, false, "iMessage", "Joined to two twins"},
      {{imessage}, 0, true, "iMessage", "Newest from me"},
  };
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const auto& row = rows[static_cast<std::size_t>(i)];
    s.messageGuids.push_back(guid(prefix, i));
    // Text and archived body hold the same words here, so either column gives the right answer.
    // Incoming rows are read; the user's own are sent.
    fixture.addMessage({.guid = s.messageGuids.back(),
                        .chats = row.chats,
                        .date = at(start, 60 * i),
                        .text = row.text,
                        .attributedBody = archivedBody(row.text),
                        .handleId = row.handle,
                        .isFromMe = row.fromMe,
                        .service = row.service,
                        .isRead = !row.fromMe,
                        .isSent = row.fromMe,
                        .isDelivered = true});
  }
  s.sharedGuid = s.messageGuids[3];
  return s;
}

// Adds one greeting from each member, one from the user and, if `name` is given, a rename row.
// With three members these take the numbers 0 to 2, 3 and 4. Without a name the function returns
// early and renameGuid isn't assigned.
GroupScenario addGroupChat(MessagesFixture& fixture, const std::string& guid_,
                           const std::vector<std::string>& members, const QDateTime& start,
                           const std::optional<std::string>& name) {
  GroupScenario s{.guid = guid_, .members = members};
  // A member whose address is already stored under iMessage shares that handle row, so a person
  // can appear both here and in a one-to-one chat.
  for (const auto& member : members) s.memberHandles.push_back(fixture.addHandle({member}));
  // Takes what follows the last semicolon: "iMessage;+;chat640123456789" gives "chat640123456789".
  // Without a semicolon, rfind gives npos, adding 1 wraps it to 0, and the whole GUID is used.
  const auto identifier = guid_.substr(guid_.rfind(';') + 1);
  s.chatId = fixture.addChat({.guid = guid_,
                              .style = 43,
                              .chatIdentifier = identifier,
                              .displayName = name,
                              .handles = s.memberHandles});
  // Serves as both GUID number and second offset. The GUID is built before the increment in
  // `.date`, so message n has the suffix n and the date `start` plus n seconds.
  int second = 0;
  for (std::size_t i = 0; i < s.memberHandles.size(); ++i) {
    s.messageGuids.push_back(guid(guid_, second));
    const std::string text = "Hi from " + members[i];
    fixture.addMessage({.guid = s.messageGuids.back(),
                        .chats = {s.chatId},
                        .date = at(start, second++),
                        .attributedBody = archivedBody(text),
                        .handleId = s.memberHandles[i]});
  }
  s.messageGuids.push_back(guid(guid_, second));
  fixture.addMessage({.guid = s.messageGuids.back(),
                      .chats = {s.chatId},
                      .date = at(start, second++),
                      .text = "Hi all",
                      .attributedBody = archivedBody("Hi all"),
                      .isFromMe = true,
                      .isSent = true});
  if (!name) return s;
  s.renameGuid = guid(guid_, second);
  s.messageGuids.push_back(s.renameGuid);
  // The rename row has no text and no body; the new name is in groupTitle alone, and the item type
  // sets it apart from a message with missing text.
  fixture.addMessage({.guid = s.renameGuid,
                      .chats = {s.chatId},
                      .date = at(start, second++),
                      .isFromMe = true,
                      .itemType = 2,
                      .groupTitle = *name});
  return s;
}

// A tapback is a message row of its own that points at its target by GUID. Taking one back adds a
// further row and leaves the first in place, so the final state follows from replaying them in
// date order. `target` should be the GUID of a message in `chatId`; this isn't checked.
TapbackScenario addTapbacks(MessagesFixture& fixture, std::int64_t chatId, std::int64_t handleId,
                            const std::string& target, const QDateTime& start) {
  const std::string prefix = "tapback-" + target;
  // Positional: these must follow the field order of TapbackScenario, and the numbers match the
  // seconds passed below.
  TapbackScenario s{guid(prefix, 0), guid(prefix, 1), guid(prefix, 2),
                    guid(prefix, 3), guid(prefix, 4), guid(prefix, 5)};
  // Returns the row id, which the sticker needs for its attachment. `prefixOfTarget` goes in front
  // of the target's GUID, so a reader has to strip it before looking the message up.
  auto tapback = [&](const std::string& rowGuid, int second, std::int64_t type,
                     const std::string& text, bool fromMe, const std::string& prefixOfTarget) {
    return fixture.addMessage({.guid = rowGuid,
                               .chats = {chatId},
                               .date = at(start, second),
                               .text = text,
                               .attributedBody = archivedBody(text),
                               .handleId = fromMe ? 0 : handleId,
                               .isFromMe = fromMe,
                               .associatedMessageGuid = prefixOfTarget + target,
                               .associatedMessageType = type});
  };
  // A removal has the type of its addition plus 1000: 2000 and 3000 for the heart, 2006 and 3006
  // for the emoji.
  tapback(s.loveAdded, 0, 2000, "Loved “Hello”", false, "p:0/");
  tapback(s.loveRemoved, 1, 3000, "Removed a heart from “Hello”", false, "p:0/");
  // The one row from the user, and the one with the "bp:" form of the target, so both prefixes
  // occur in the data.
  tapback(s.likeFromMe, 2, 2001, "Liked “Hello”", true, "bp:");
  // The emoji itself is found just in the text and body; the type is the same whichever emoji it
  // is.
  tapback(s.emojiAdded, 3, 2006, "Reacted 😍 to “Hello”", false, "p:0/");
  tapback(s.emojiRemoved, 4, 3006, "Removed 😍 from “Hello”", false, "p:0/");
  const auto sticker = tapback(s.sticker, 5, 2007, "Reacted with a sticker", false, "p:0/");
  fixture.addAttachment(sticker, {.guid = s.sticker + "-at",
                                  .filename = "~/Library/Messages/StickerCache/s.heic",
                                  .transferName = "s.heic",
                                  .uti = "public.heic",
                                  .mimeType = "image/heic",
                                  .isSticker = true});
  return s;
}

ThreadScenario addThread(MessagesFixture& fixture, std::int64_t chatId, std::int64_t handleId,
                         const QDateTime& start) {
  // The prefix holds the chat id alone, so a second thread in the same chat would repeat the
  // GUIDs.
  const std::string prefix = "thread-" + std::to_string(chatId);
  ThreadScenario s{guid(prefix, 0), {guid(prefix, 1), guid(prefix, 2)}};
  fixture.addMessage({.guid = s.originator,
                      .chats = {chatId},
                      .date = at(start, 0),
                      .text = "Who brings the cake?",
                      .handleId = handleId});
  for (int i = 0; i < 2; ++i) {
    // The first reply comes from the user, the second from the person. Both point straight at the
    // originator, not at each other, and like it they have text but no archived body.
    fixture.addMessage({.guid = s.replies[static_cast<std::size_t>(i)],
                        .chats = {chatId},
                        .date = at(start, i + 1),
                        .text = i == 0 ? "I do" : "Thanks!",
                        .handleId = i == 0 ? 0 : handleId,
                        .isFromMe = i == 0,
                        .threadOriginatorGuid = s.originator,
                        .threadOriginatorPart = "0:0:20"});
  }
  return s;
}

AttachmentsScenario addAttachments(MessagesFixture& fixture, std::int64_t chatId,
                                   std::int64_t handleId, const QDateTime& start) {
  const std::string prefix = "attachment-" + std::to_string(chatId);
  AttachmentsScenario s{guid(prefix, 0), guid(prefix, 1), guid(prefix, 2), guid(prefix, 3)};
  // Adds the carrying message and returns its row id, which addAttachment needs; the message
  // therefore has to be stored first.
  auto message = [&](const std::string& rowGuid, int second, const std::string& text) {
    return fixture.addMessage({.guid = rowGuid,
                               .chats = {chatId},
                               .date = at(start, second),
                               .text = text,
                               .attributedBody = archivedBody(text),
                               .handleId = handleId});
  };
  // U+FFFC is Unicode's object replacement character. It holds the attachment's place in the text,
  // so this message has no words of its own.
  fixture.addAttachment(message(s.image, 0, "\uFFFC"),
                        {.guid = s.image + "-at",
                         .filename = "~/Library/Messages/Attachments/ab/01/IMG_0001.HEIC",
                         .transferName = "IMG_0001.HEIC",
                         .uti = "public.heic",
                         .mimeType = "image/heic",
                         .totalBytes = 1'204'332});
  fixture.addAttachment(message(s.audio, 1, "\uFFFC"),
                        {.guid = s.audio + "-at",
                         .filename = "~/Library/Messages/Attachments/cd/02/Audio Message.caf",
                         .transferName = "Audio Message.caf",
                         .uti = "com.apple.coreaudio-format",
                         .mimeType = "audio/x-caf",
                         .totalBytes = 48'213});
  fixture.addAttachment(message(s.sticker, 2, "\uFFFC"),
                        {.guid = s.sticker + "-at",
                         .filename = "~/Library/Messages/StickerCache/party.png",
                         .transferName = "party.png",
                         .uti = "public.png",
                         .mimeType = "image/png",
                         .isSticker = true});
  // Two placeholders for two attachments, added in the same order, after some real text.
  const auto mixed = message(s.missingTransferName, 3, "Two files \uFFFC\uFFFC");
  fixture.addAttachment(mixed, {.guid = s.missingTransferName + "-at0",
                                .filename = "/tmp/report.pdf",
                                .transferName = "report.pdf",
                                .uti = "com.adobe.pdf",
                                .mimeType = "application/pdf"});
  // Leaves the transfer name and the MIME type null, so a reader has just the file name and the
  // UTI to go by.
  fixture.addAttachment(mixed, {.guid = s.missingTransferName + "-at1",
                                .filename = "/tmp/unnamed",
                                .uti = "public.data"});
  return s;
}

BodiesScenario addBodies(MessagesFixture& fixture, std::int64_t chatId, std::int64_t handleId,
                         const QDateTime& start) {
  const std::string prefix = "body-" + std::to_string(chatId);
  BodiesScenario s{guid(prefix, 0), guid(prefix, 1), guid(prefix, 2), guid(prefix, 3),
                   guid(prefix, 4)};
  struct Row {
    std::string guid;
    std::optional<std::string> text;
    std::optional<std::string> body;
  };
  // The cases differ in which column holds the words. In textAndBody the two disagree on purpose
  // of comparison: the result shows which one a reader took. paddedBody has a leading space and a
  // trailing placeholder around "Hi", and nonAscii has more bytes than characters.
  const std::vector<Row> rows = {
      {s.bodyOnly, std::nullopt, archivedBody("Only in the body")},
      {s.textAndBody, "Hello", archivedBody("Another body")},
      {s.placeholderOnly, "\uFFFC", archivedBody("\uFFFC")},
      {s.paddedBody, std::nullopt, archivedBody(" Hi \uFFFC")},
      {s.nonAscii, std::nullopt, archivedBody("Grüße aus Köln")},
  };
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const auto& row = rows[static_cast<std::size_t>(i)];
    fixture.addMessage({.guid = row.guid,
                        .chats = {chatId},
                        .date = at(start, i),
                        .text = row.text,
                        .attributedBody = row.body,
                        .handleId = handleId});
  }
  return s;
}

std::string addOrphanJoinRow(MessagesFixture& fixture, std::int64_t chatId, const QDateTime& at_) {
  // The time is part of the GUID, so a chat can take several orphans as long as their times
  // differ.
  const std::string rowGuid = "orphan-" + std::to_string(chatId) + "-" +
                              std::to_string(at_.toMSecsSinceEpoch());
  const auto id = fixture.addMessage(
      {.guid = rowGuid, .chats = {chatId}, .date = messagesDate(at_), .text = "Deleted"});
  // Deleting the message leaves its chat join behind, pointing at a row that is gone. The returned
  // GUID is therefore one that no reader should find.
  fixture.deleteMessageRow(id);
  return rowGuid;
}

MillisecondScenario addMillisecondDates(MessagesFixture& fixture, std::int64_t chatId,
                                        std::int64_t handleId, const QDateTime& bound) {
  const std::string prefix = "ms-" + std::to_string(chatId);
  MillisecondScenario s{guid(prefix, 0), guid(prefix, 1)};
  // 300 nanoseconds after `bound` is later in the database but equal once cut to milliseconds. A
  // reader that pages by QDateTime can lose or repeat this row, while the second message is a full
  // millisecond later and clearly past the bound.
  fixture.addMessage({.guid = s.sameMillisecond,
                      .chats = {chatId},
                      .date = messagesDate(bound) + 300,
                      .text = "Same millisecond",
                      .handleId = handleId});
  fixture.addMessage({.guid = s.nextMillisecond,
                      .chats = {chatId},
                      .date = messagesDate(bound.addMSecs(1)),
                      .text = "Next millisecond",
                      .handleId = handleId});
  return s;
}

std::string addErrorRow(MessagesFixture& fixture, std::int64_t chatId, const QDateTime& at_) {
  // Built from the chat id alone, so it allows one error row per chat.
  const std::string rowGuid = "error-" + std::to_string(chatId);
  // Neither sent nor delivered, so the delivery date is stored as 0 next to the nonzero error.
  fixture.addMessage({.guid = rowGuid,
                      .chats = {chatId},
                      .date = messagesDate(at_),
                      .text = "Not delivered",
                      .isFromMe = true,
                      .error = 22});
  return rowGuid;
}

std::vector<std::string> addBurst(MessagesFixture& fixture, std::int64_t chatId,
                                  std::int64_t handleId, int count, const QDateTime& start) {
  std::vector<std::string> guids;
  // One transaction, so another connection sees the whole burst appear at once. A count of zero or
  // less writes no messages and returns an empty list.
  fixture.batch([&] {
    for (int i = 0; i < count; ++i) {
      // The start time in the GUID lets one chat take several bursts, provided they start at
      // different times.
      guids.push_back(guid("burst-" + std::to_string(chatId) + "-" +
                               std::to_string(start.toMSecsSinceEpoch()),
                           i));
      const std::string text = "Burst message " + std::to_string(i);
      fixture.addMessage({.guid = guids.back(),
                          .chats = {chatId},
                          .date = at(start, i),
                          .attributedBody = archivedBody(text),
                          .handleId = handleId});
    }
  });
  return guids;
}

void addAllScenarios(MessagesFixture& fixture) {
  // The scenarios start 600 seconds apart and the longest lasts 240, so they don't overlap and
  // their order by date is the order of the calls.
  const auto start = QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC);
  // Has to come before the calls below that use its chat, its handle and its first message.
  const auto twins = addTwinChats(fixture, "+15551230001", start);
  addTwinChats(fixture, "+15551230002", start.addSecs(600), false);
  // The third member has the address of the first twins, so it reuses their iMessage handle.
  const auto group = addGroupChat(fixture, "iMessage;+;chat640123456789",
                                  {"+15551230003", "anna@example.com", "+15551230001"},
                                  start.addSecs(1200));
  // Message 0 is the one that went to the iMessage chat, so the tapbacks share a chat with their
  // target.
  addTapbacks(fixture, twins.imessageChat, twins.imessageHandle, twins.messageGuids[0],
              start.addSecs(1800));
  addThread(fixture, group.chatId, group.memberHandles[0], start.addSecs(2400));
  addAttachments(fixture, twins.imessageChat, twins.imessageHandle, start.addSecs(3000));
  addBodies(fixture, twins.imessageChat, twins.imessageHandle, start.addSecs(3600));
  addOrphanJoinRow(fixture, twins.imessageChat, start.addSecs(4200));
  // The bound ends in 999 ms, so the next millisecond also falls into the next second.
  addMillisecondDates(fixture, group.chatId, group.memberHandles[1],
                      start.addSecs(4800).addMSecs(999));
  addErrorRow(fixture, twins.imessageChat, start.addSecs(5400));
  addBurst(fixture, group.chatId, group.memberHandles[2], 40, start.addSecs(6000));
}

// Writes everything in one transaction, as a commit per row would be slow at this volume. Dates
// count m * chats + c seconds from `start`: with 2,000 chats, message 1 of chat 5 is at second
// 2,005, and no two messages share a second. The product is computed in int, so chats times
// messages has to stay below 2^31.
void addBulk(MessagesFixture& fixture, int chats, int messagesPerChat, const QDateTime& start) {
  fixture.batch([&] {
    for (int c = 0; c < chats; ++c) {
      // Starting at 1,000,000 keeps the number at seven digits for the first nine million chats:
      // chat 0 is "+15551000000".
      const std::string address = "+1555" + std::to_string(1'000'000 + c);
      const auto handle = fixture.addHandle({address});
      const auto chat = fixture.addChat(
          {.guid = "iMessage;-;" + address, .chatIdentifier = address, .handles = {handle}});
      for (int m = 0; m < messagesPerChat; ++m) {
        const std::string text = "Message " + std::to_string(m) + " in chat " + address;
        // Messages 0, 3, 6 and so on leave the text column null, so a reader has to decode their
        // archived bodies.
        const bool bodyOnly = m % 3 == 0;
        const auto id = fixture.addMessage(
            {.guid = guid("bulk-" + address, m),
             .chats = {chat},
             // Chats interleave in time, as real conversations do.
             .date = at(start, m * chats + c),
             .text = bodyOnly ? std::nullopt : std::optional(text),
             .attributedBody = archivedBody(text),
             .handleId = m % 2 ? 0 : handle,
             .isFromMe = m % 2 == 1});
        // Messages 5, 15, 25 and so on get a photo, which makes ten per chat at 100 messages.
        // These numbers are odd, so the photos hang on the user's own messages.
        if (m % 10 == 5) {
          fixture.addAttachment(id, {.guid = guid("bulk-at-" + address, m),
                                     .filename = "~/Library/Messages/Attachments/x/photo.jpg",
                                     .transferName = "photo.jpg",
                                     .uti = "public.jpeg",
                                     .mimeType = "image/jpeg",
                                     .totalBytes = 120'000});
        }
      }
    }
  });
}

}  // namespace lumra::testing
