/*
 * Feeds hand-built JSON, shaped like the objects the WhatsApp page hands over, to the models'
 * decoders and checks the fields, derived values and errors that come out. Small builders return a
 * valid key, message or reaction, and a test merges in just the members it is about, so a failure
 * points at those members. Bad records go through a helper that looks for the path of the
 * offending field in the DecodeError's text. The tests share no mutable state, so their order does
 * not matter.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include "core/chat_model/custom_date_time_mapper.h"
#include "whatsapp/models/chat_model.h"
#include "whatsapp/models/client_info_model.h"
#include "whatsapp/models/contact_model.h"
#include "whatsapp/models/message_media.h"
#include "whatsapp/models/reaction_model.h"
#include "whatsapp/models/record_reader.h"

namespace lumra::whatsapp {
namespace {

using nlohmann::json;

// Text form of a message key: direction, remote and id joined by underscores. pageKey() spells the
// same three parts as members, and the reaction test compares the two forms, so they must be
// changed together.
constexpr auto kKey = "false_4915112345678@c.us_3EB0A1";

// Returns a new object on each call, so a test may erase "id" or flip "fromMe" in its copy without
// affecting the others.
json pageKey() {
  return {
      {"fromMe", false}, {"remote", "4915112345678@c.us"}, {"id", "3EB0A1"}, {"_serialized", kKey}};
}

// An incoming message, valid as it stands. Members of `extra` replace those here whole and are not
// merged deeper: an "id" given by a test takes the place of the entire key.
json pageMessage(json extra) {
  json message{{"id", pageKey()}, {"from", "4915112345678@c.us"}, {"to", "4917600000000@c.us"}};
  // A call with `{}` passes a null json, not an empty object, and update() throws on null.
  if (extra.is_object()) message.update(extra);
  return message;
}

// Expects a DecodeError whose text names `path`.
template <typename Decode>
void expectDecodeError(Decode decode, const std::string& path) {
  // An exception of another type is not caught here and fails the test by itself.
  try {
    decode();
    // FAIL() returns from the enclosing function, which therefore has to return void.
    FAIL() << "decoded although " << path << " is bad";
  } catch (const DecodeError& error) {
    // A substring is enough, so a path may be just the model's name or the inner end of a nested
    // path.
    EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
  }
}

// "directPath" marks a media message, whose text is its caption alone: its "body" is dropped, and
// without a caption the text is empty. Otherwise "body" wins over "pollName", and a caption
// without media is ignored.
TEST(WhatsappMessageModel, BodyComesFromCaptionTextOrPollName) {
  struct Case {
    const char* name;
    json fields;
    QString body;
  };
  const Case cases[] = {
      {"media with caption",
       {{"directPath", "/v/t62"}, {"caption", "look"}, {"body", "/9j/4AAQ"}},
       "look"},
      {"media without caption", {{"directPath", "/v/t62"}, {"body", "/9j/4AAQ"}}, ""},
      {"text", {{"body", "hello"}, {"pollName", "lunch?"}}, "hello"},
      {"poll", {{"pollName", "lunch?"}, {"caption", "ignored"}}, "lunch?"},
      {"nothing", json::object(), ""},
  };
  for (const auto& c : cases) {
    const auto message = MessageModel::fromMap(pageMessage(c.fields));
    EXPECT_EQ(message.body(), c.body) << c.name;
    // The expected flag comes from the row itself, so the table needs no column for it.
    EXPECT_EQ(message.hasMedia(), c.fields.contains("directPath")) << c.name;
  }
}

// The chat is the other side: "from" for an incoming message, "to" for an outgoing one. Without an
// "author" the incoming message falls back to "from"; a given "author" is taken as it is.
TEST(WhatsappMessageModel, ChatAndAuthorFollowTheDirection) {
  auto incoming = MessageModel::fromMap(pageMessage({}));
  EXPECT_EQ(incoming.chatId()->serialized, "4915112345678@c.us");
  EXPECT_EQ(incoming.author()->serialized, "4915112345678@c.us");

  auto outgoingKey = pageKey();
  // Only the member changes; "_serialized" still begins with "false_". The direction must
  // therefore come from "fromMe" and not from the text.
  outgoingKey["fromMe"] = true;
  const auto outgoing =
      MessageModel::fromMap(pageMessage({{"id", outgoingKey}, {"author", "4917611111111@c.us"}}));
  EXPECT_EQ(outgoing.chatId()->serialized, "4917600000000@c.us");
  EXPECT_EQ(outgoing.author()->serialized, "4917611111111@c.us");
}

TEST(WhatsappMessageModel, DefaultsHooksAndDates) {
  // An explicit null counts as no quoted message, the same as a missing member.
  const auto plain = MessageModel::fromMap(pageMessage({{"quotedMsg", nullptr}}));
  EXPECT_FALSE(plain.hasQuotedMsg);
  EXPECT_FALSE(plain.isStarred);
  EXPECT_EQ(plain.forwardingScore, 0);
  EXPECT_TRUE(plain.links.empty());
  // A missing type stays empty, unlike an unrecognized one, which decodes to
  // MessageTypes::unknown.
  EXPECT_FALSE(plain.type.has_value());

  const auto full = MessageModel::fromMap(
      pageMessage({{"quotedMsg", {{"body", "earlier"}}},
                   {"t", 60},
                   {"type", "ptt"},
                   {"star", true},
                   {"links", {{{"link", "https://example.test"}, {"isSuspicious", false}}}}}));
  EXPECT_TRUE(full.hasQuotedMsg);
  EXPECT_TRUE(full.isStarred);
  EXPECT_EQ(full.type, MessageTypes::voice);
  EXPECT_EQ(full.links, (std::vector<MessageLink>{{"https://example.test", false}}));
  // 60 seconds after the epoch is 00:01 UTC. QDateTime compares instants whatever the time zone,
  // so the local form needs its own check on the next line.
  EXPECT_EQ(*full.timestamp, QDateTime(QDate(1970, 1, 1), QTime(0, 1), QTimeZone::utc()));
  EXPECT_EQ(full.timestamp->timeSpec(), Qt::LocalTime);
}

// Every date of a message reads integers as seconds, whatever its key says.
TEST(WhatsappMessageModel, EveryDateFieldReadsSeconds) {
  using Field = std::optional<QDateTime> MessageModel::*;
  // Member pointers let one loop cover the date fields; a further date field needs a row here to
  // be checked.
  const std::vector<std::pair<const char*, Field>> fields = {
      {"t", &MessageModel::timestamp},
      {"latestEditSenderTimestampMs", &MessageModel::editedAt},
  };
  for (const auto& [key, field] : fields) {
    SCOPED_TRACE(key);
    const auto message = MessageModel::fromMap(pageMessage({{key, 90}}));
    // Stops here when the field is empty, because the lines below dereference it.
    ASSERT_TRUE((message.*field).has_value());
    EXPECT_EQ((message.*field)->toMSecsSinceEpoch(), 90'000);
    EXPECT_EQ((message.*field)->timeSpec(), Qt::LocalTime);
  }
}

// A nested failure reads from the outside in: a key without "id" gives "MessageModel.id:
// MessageId.id", and a list adds the index of the bad element, such as "[0]".
TEST(WhatsappMessageModel, BadPageObjectsFailNamingTheField) {
  auto keyWithoutId = pageKey();
  keyWithoutId.erase("id");
  expectDecodeError(
      [&] {
        MessageModel::fromMap(pageMessage({{"id", keyWithoutId}}));
      },
      "MessageModel.id: MessageId.id");
  expectDecodeError([] { MessageModel::fromMap(pageMessage({{"body", 5}})); }, "MessageModel.body");
  expectDecodeError(
      [] {
        MessageModel::fromMap(pageMessage({{"star", "yes"}}));
      },
      "MessageModel.star");
  expectDecodeError(
      [] {
        // A fraction is refused, not cut down to 1.
        MessageModel::fromMap(pageMessage({{"forwardingScore", 1.5}}));
      },
      "MessageModel.forwardingScore");
  expectDecodeError(
      [] {
        MessageModel::fromMap(pageMessage({{"from", "no-at-sign"}}));
      },
      "MessageModel.from");
  expectDecodeError(
      [] {
        MessageModel::fromMap(pageMessage({{"links", {{{"link", "x"}}}}}));
      },
      "MessageModel.links: [0]: MessageLink.isSuspicious");
  // With no object there is no field to name, so the model's name stands alone.
  expectDecodeError([] { MessageModel::fromMap(json::array()); }, "MessageModel");
  try {
    // 1.5 is no whole number of seconds, so it is refused as a value that is not text either. The
    // words sought are the mapper's own message, not a field path.
    MessageModel::fromMap(pageMessage({{"t", 1.5}}));
    FAIL();
  } catch (const DecodeError& error) {
    EXPECT_NE(
        std::string(error.what()).find("CustomDateTimeMapper - decode: value is not a String"),
        std::string::npos);
  }
}

TEST(WhatsappDates, TextFormsAndRange) {
  // Called directly, the mapper throws its own error types; through fromMap the same kind of
  // failure arrives as a DecodeError, as the "t" case above shows.
  const auto decode = [](json value) { return CustomDateTimeMapper::decode(value); };
  const QDateTime utc(QDate(2024, 3, 5), QTime(10, 20), QTimeZone::utc());
  EXPECT_EQ(decode("2024-03-05T10:20:00Z"), utc);
  // What follows the dot is cut off, so 10:20.123 reads as 10:20:00. Text without a zone is taken
  // as UTC and then returned in local time, so the instant still equals `utc`.
  EXPECT_EQ(decode("2024-03-05 10:20.123"), utc);
  EXPECT_EQ(decode("2024-03-05 10:20.123").timeSpec(), Qt::LocalTime);
  // A date alone means midnight UTC and, unlike the forms with a time, stays in UTC.
  const auto day = decode("2024-03-05.x");
  EXPECT_EQ(day, QDateTime(QDate(2024, 3, 5), QTime(0, 0), QTimeZone::utc()));
  EXPECT_EQ(day.timeSpec(), Qt::UTC);
  EXPECT_THROW(decode("yesterday"), core::FormatError);
  // Read as seconds this is 9'000'000'000'000'000 milliseconds, beyond the accepted range.
  // Unreadable text, a number out of range and a wrong JSON type each have their own error type.
  EXPECT_THROW(decode(9'000'000'000'000LL), core::RangeError);
  EXPECT_THROW(decode(true), core::TypeError);
}

// The two mappers must stay apart: 60 in a WhatsApp record and 60'000 in an application record are
// the same instant. Read as seconds, the application's 60'000 would land at 16:40 instead of
// 00:01.
TEST(WhatsappDates, TheApplicationsRecordsStillReadMilliseconds) {
  const auto whatsappMessage = MessageModel::fromMap(pageMessage({{"t", 60}}));
  const auto coreDate = core::CustomDateTimeMapper::decode(60'000);
  EXPECT_EQ(whatsappMessage.timestamp->toMSecsSinceEpoch(), 60'000);
  EXPECT_EQ(coreDate.toMSecsSinceEpoch(), 60'000);
}

// A wid arrives as text, as an object with "_serialized" or as an object with "serialized". All
// three must give the same value, with text split at the at sign into user and server.
TEST(WhatsappWidModel, TextAndObjectFormsDecodeEqual) {
  const auto fromText = MessageModel::fromMap(pageMessage({{"from", "4915112345678@c.us"}}));
  const auto fromPageObject = MessageModel::fromMap(pageMessage(
      {{"from",
        {{"server", "c.us"}, {"user", "4915112345678"}, {"_serialized", "4915112345678@c.us"}}}}));
  const auto fromScriptObject = MessageModel::fromMap(pageMessage(
      {{"from",
        {{"server", "c.us"}, {"user", "4915112345678"}, {"serialized", "4915112345678@c.us"}}}}));
  EXPECT_EQ(fromText.rawFrom, fromPageObject.rawFrom);
  EXPECT_EQ(fromText.rawFrom, fromScriptObject.rawFrom);
  // Equal wids must hash alike, or a lookup in a QHash would miss an entry stored from the other
  // form.
  EXPECT_EQ(qHash(*fromText.rawFrom), qHash(*fromPageObject.rawFrom));
  // Only the first two parts become user and server, while the serialized text keeps everything.
  EXPECT_EQ(WidModel::fromSerialized("1@g.us@extra"), (WidModel{"g.us", "1", "1@g.us@extra"}));
  // A number leaves the wid empty, whereas text without an at sign is an error.
  EXPECT_FALSE(MessageModel::fromMap(pageMessage({{"from", 42}})).rawFrom.has_value());
  EXPECT_THROW(WidModel::fromSerialized("status"), core::FormatError);
}

TEST(WhatsappMessageId, JsonTextKeepsMemberOrderAndReadsBack) {
  const auto key = MessageId::fromMap(pageKey());
  // The member order is part of the text. A plain nlohmann::json object sorts its keys and would
  // put "_serialized" first.
  EXPECT_EQ(key.toJson(),
            R"({"id":"3EB0A1","fromMe":false,"remote":"4915112345678@c.us","_serialized":")" +
                QString(kKey) + "\"}");
  EXPECT_EQ(MessageId::fromJson(key.toJson()), key);
  // Malformed text surfaces as the module's DecodeError, not as the JSON parser's exception.
  EXPECT_THROW(MessageId::fromJson("{not json"), DecodeError);
}

// The reaction's own key and its parent's are text here, while "id" is an object that supplies the
// direction and the chat.
json pageReaction(json extra) {
  json reaction{{"msgKey", "false_4915112345678@c.us_R1"},
                {"parentMsgKey", kKey},
                {"reactionText", "👍"},
                {"read", false},
                {"senderUserJid", "4915112345678@c.us"},
                {"id", {{"fromMe", false}, {"remote", "4915112345678@c.us"}}}};
  if (extra.is_object()) reaction.update(extra);
  return reaction;
}

TEST(WhatsappReactionModel, KeysFromTextAndKeyObject) {
  const auto reaction = ReactionModel::fromMap(pageReaction({}));
  EXPECT_EQ(reaction.id,
            (MessageId{"R1", false, "4915112345678@c.us", "false_4915112345678@c.us_R1"}));
  EXPECT_EQ(reaction.messageId, MessageId::fromMap(pageKey()));
  EXPECT_FALSE(reaction.isFromMe);
  EXPECT_EQ(reaction.chatId.serialized, "4915112345678@c.us");

  const auto mine = ReactionModel::fromMap(
      pageReaction({{"msgKey", "true_1@g.us_R2_extra"},
                    {"id", {{"fromMe", true}, {"remote", {{"_serialized", "1@g.us"}}}}}}));
  EXPECT_TRUE(mine.isFromMe);
  EXPECT_EQ(mine.id.id, "R2");
  EXPECT_EQ(mine.chatId, WidModel::fromSerialized("1@g.us"));
}

TEST(WhatsappReactionModel, BadKeysFail) {
  struct Case {
    json fields;
    const char* path;
  };
  // In order: a direction that is neither true nor false, a key without its third part, "id" as
  // text where an object is needed, no "remote", a "remote" whose text is a number, and one
  // without that text.
  const Case cases[] = {
      {{{"msgKey", "maybe_1@c.us_R1"}}, "ReactionModel.msgKey"},
      {{{"parentMsgKey", "true_1@c.us"}}, "ReactionModel.parentMsgKey"},
      {{{"id", "true_1@c.us_R1"}}, "ReactionModel.id"},
      {{{"id", {{"fromMe", true}}}}, "ReactionModel.id"},
      {{{"id", {{"remote", {{"_serialized", 7}}}}}}, "ReactionModel.id"},
      {{{"id", {{"remote", {{"user", "1"}}}}}}, "ReactionModel.id"},
  };
  for (const auto& c : cases)
    expectDecodeError([&] { ReactionModel::fromMap(pageReaction(c.fields)); }, c.path);
}

TEST(WhatsappChatModel, DefaultsGroupsAndCommunities) {
  const auto single = ChatModel::fromMap({{"id", "4915112345678@c.us"}, {"lastMessage", nullptr}});
  EXPECT_EQ(single.muteExpiration, -1);
  EXPECT_EQ(single.unreadCount, 0);
  EXPECT_FALSE(single.lastMessage.has_value());
  EXPECT_FALSE(single.isGroup());

  // The outer braces make an array holding one participant object.
  const json participants = {{{"id", {{"_serialized", "1@c.us"}}}, {"isAdmin", true}}};
  const auto group = ChatModel::fromMap({{"id", "1@g.us"},
                                         {"groupMetadata", {{"participants", participants}}},
                                         {"lastMessage", pageMessage({})}});
  EXPECT_TRUE(group.isGroup());
  EXPECT_FALSE(group.isCommunityChat());
  EXPECT_TRUE(group.groupMetadata->participants.at(0).isAdmin);
  EXPECT_TRUE(group.lastMessage.has_value());

  // Either sign alone makes a group a community chat: a link to a parent group, or being the
  // parent itself.
  for (const auto& metadata : {json{{"participants", participants}, {"parentGroup", "2@g.us"}},
                               json{{"participants", participants}, {"isParentGroup", true}}})
    EXPECT_TRUE(
        ChatModel::fromMap({{"id", "1@g.us"}, {"groupMetadata", metadata}}).isCommunityChat());

  // "groupMetadata" may be absent, but once present it must list its participants.
  expectDecodeError(
      [] {
        ChatModel::fromMap({{"id", "1@g.us"}, {"groupMetadata", json::object()}});
      },
      "ChatModel.groupMetadata: GroupMetadataModel.participants");
  expectDecodeError([] { ChatModel::fromMap({{"lastMessage", nullptr}}); }, "ChatModel.id");
}

TEST(WhatsappContactModel, DisplayNameFallsBack) {
  struct Case {
    json fields;
    QString displayName;
  };
  // The order is name, shortName, pushname, then the user part of the id. The last row's id has no
  // "user", so the whole serialized text is shown.
  const Case cases[] = {
      {{{"name", "Ann"}, {"shortName", "A"}, {"pushname", "ann!"}}, "Ann"},
      {{{"shortName", "A"}, {"pushname", "ann!"}}, "A"},
      {{{"pushname", "ann!"}}, "ann!"},
      {json::object(), "4915112345678"},
      {{{"id", {{"_serialized", "odd@c.us"}}}}, "odd@c.us"},
  };
  for (const auto& c : cases) {
    json contact{{"id", "4915112345678@c.us"}};
    // Replaces the default id in the last row and just adds members in the others.
    contact.update(c.fields);
    EXPECT_EQ(ContactModel::fromMap(contact).displayName(), c.displayName) << contact.dump();
  }
  const auto kept = ContactModel::fromMap(
      {{"id", "1@c.us"}, {"verifiedLevel", 2}, {"labels", {"work"}}, {"isBusiness", true}});
  // The level is kept as raw JSON, hence the comparison with a json value.
  EXPECT_EQ(kept.verifiedLevel, json(2));
  EXPECT_EQ(kept.labels, QStringList{"work"});
  EXPECT_TRUE(kept.isBusiness);
}

TEST(WhatsappSmallRecords, ClientInfoGroupAnswerAndMedia) {
  EXPECT_EQ(ClientInfoModel::fromMap(
                {{"wid", {{"_serialized", "1@c.us"}, {"user", "1"}, {"server", "c.us"}}},
                 {"platform", "android"}}),
            (ClientInfoModel{WidModel::fromSerialized("1@c.us"), "android"}));
  EXPECT_EQ(CreateGroupResponse::fromMap({{"title", "Team"}, {"gid", "9@g.us"}}).groupId.user, "9");
  expectDecodeError(
      [] {
        ClientInfoModel::fromMap({{"wid", "1@c.us"}});
      },
      "ClientInfoModel.platform");

  struct Case {
    json media;
    QString filename;
  };
  // A given filename is cut to its last segment, with both slashes as separators, so it cannot
  // lead into another folder. If nothing usable is left, as with "dir/..", the key and an
  // extension are used. The extension follows the mimetype's last slash and ends at a semicolon:
  // "audio/ogg; codecs=opus" gives ".ogg".
  const Case cases[] = {
      {{{"mimetype", "image/jpeg"}, {"data", ""}}, QString(kKey) + ".jpeg"},
      {{{"mimetype", "audio/ogg; codecs=opus"}, {"data", ""}}, QString(kKey) + ".ogg"},
      {{{"mimetype", "application/pdf"}, {"data", ""}, {"filename", "report.pdf"}}, "report.pdf"},
      {{{"mimetype", "application/pdf"}, {"data", ""}, {"filename", "../../.bashrc"}}, ".bashrc"},
      {{{"mimetype", "application/pdf"}, {"data", ""}, {"filename", "..\\evil.pdf"}}, "evil.pdf"},
      {{{"mimetype", "image/png"}, {"data", ""}, {"filename", "dir/.."}}, QString(kKey) + ".png"},
      {{{"mimetype", "application/pdf"}, {"data", ""}, {"filename", "a/b/../c.pdf"}}, "c.pdf"},
      {{{"mimetype", "image/x/../../evil"}, {"data", ""}}, QString(kKey) + ".evil"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MessageMediaWithDataModel::fromMap(c.media).getFormattedFilename(kKey), c.filename)
        << c.media.dump();
  // The whole name counts, the message key included.
  const auto png = MessageMediaWithDataModel::fromMap({{"mimetype", "image/png"}, {"data", ""}});
  EXPECT_EQ(png.getFormattedFilename("a/../key"), "key.png");
  const auto bare = MessageMediaWithDataModel::fromMap({{"mimetype", "image/"}, {"data", ""}});
  // With neither a key nor an extension no name is left, so the call throws instead of returning
  // an empty one.
  EXPECT_THROW(bare.getFormattedFilename(""), core::FormatError);
}

TEST(WhatsappEnums, WireFormsDecode) {
  struct TypeCase {
    const char* wire;
    MessageTypes type;
    bool hidden;
  };
  // Matching is exact in case: "CHAT" is as unknown as a type never heard of. Unknown types decode
  // without an error and are hidden.
  const TypeCase types[] = {
      {"ptt", MessageTypes::voice, false},
      {"vcard", MessageTypes::contactCard, false},
      {"multi_vcard", MessageTypes::contactCardMulti, false},
      {"chat", MessageTypes::text, false},
      {"groups_v4_invite", MessageTypes::groupInvite, false},
      {"poll_creation", MessageTypes::pollCreation, true},
      {"e2e_notification", MessageTypes::e2eNotification, true},
      {"quantum_message", MessageTypes::unknown, true},
      {"CHAT", MessageTypes::unknown, true},
  };
  for (const auto& c : types) {
    const auto message = MessageModel::fromMap(pageMessage({{"type", c.wire}}));
    EXPECT_EQ(message.type, c.type) << c.wire;
    EXPECT_EQ(isHidden(*message.type), c.hidden) << c.wire;
  }
  // Counts over the whole enum, so a change to isHidden shows even for types without a row above.
  // A new hidden type must raise the number.
  int hidden = 0;
  for (const auto& entry : core::EnumTraits<MessageTypes>::entries) hidden += isHidden(entry.value);
  EXPECT_EQ(hidden, 15);

  EXPECT_EQ(json("CONNECTED").get<WAState>(), WAState::connected);
  EXPECT_EQ(json("UNPAIRED_IDLE").get<WAState>(), WAState::unpairedIdle);
  // States and logout reasons are strict, unlike message types: text in the wrong case throws.
  EXPECT_THROW(json("connected").get<WAState>(), core::FormatError);
  EXPECT_EQ(json("LOGOUT").get<LogoutReason>(), LogoutReason::logout);
  EXPECT_THROW(json("logout").get<LogoutReason>(), core::FormatError);

  // Acks travel as numbers from -1 to 4. Their neighbours 5 and -2 throw, and so does a number
  // sent as text.
  EXPECT_EQ(json(-1).get<MessageAck>(), MessageAck::ackError);
  EXPECT_EQ(json(4).get<MessageAck>(), MessageAck::ackPlayed);
  EXPECT_THROW(json(5).get<MessageAck>(), core::FormatError);
  EXPECT_THROW(json("3").get<MessageAck>(), core::FormatError);
  EXPECT_THROW(messageAckFromValue(-2), core::FormatError);
  // Encoding gives back the wire form, while logName uses the enumerator's name.
  EXPECT_EQ(json(MessageAck::ackRead), json(3));
  EXPECT_EQ(json(MessageTypes::voice), json("ptt"));
  EXPECT_EQ(core::logName(MessageAck::ackRead), "MessageAck.ackRead");
}

}  // namespace
}  // namespace lumra::whatsapp
