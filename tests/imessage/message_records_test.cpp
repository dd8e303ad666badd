/*
 * Checks how rows of the Messages database become records and what is derived from them: dates,
 * reactions, attachment paths and types, and the visible text of a message. The rows are built by
 * hand and decoded with fromRow, and archived bodies come from a typed stream builder or from
 * sample files. The text is taken from the text column or else from the archived body, whose
 * decoding is cached in the message. The last tests count log lines to prove that caching.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLoggingCategory>
#include <limits>
#include <nlohmann/json.hpp>

#include "imessage/models/attachment_model.h"
#include "imessage/models/attributed_body_decoder.h"
#include "imessage/models/chat_model.h"
#include "imessage/models/date_time_hook.h"
#include "imessage/models/handle_model.h"
#include "imessage/models/message_model.h"
#include "support/test_support.h"
#include "testing/messages_fixture/messages_fixture.h"
#include "testing/typedstream_builder/typed_stream_builder.h"

namespace lumra::imessage {
namespace {

QByteArray blob(const std::string& bytes) {
  // The length is passed explicitly because an archive may contain zero bytes, at which a C string
  // would end.
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QByteArray body(const std::string& text) {
  return blob(testing::archivedBody(text));
}

// An absent argument leaves its column out of the row altogether, which is not the same as a null
// value. The error column is set because decoding refuses a null there.
Row messageRow(std::optional<QString> text, std::optional<QByteArray> attributedBody) {
  Row row;
  row.set("message_guid", QString("G1"));
  row.set("handle_id", std::int64_t{3});
  row.set("error", std::int64_t{0});
  if (text) row.set("text", *text);
  if (attributedBody) row.set("attributedBody", *attributedBody);
  return row;
}

TEST(DateTimeHook, ConvertsMessagesDates) {
  const auto newYear = QDateTime(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC);
  // Stored dates are nanoseconds since the start of 2001. 694,224,000 s plus the 978,307,200 s
  // between 1970 and 2001 is 1,672,531,200 s, the start of 2023.
  EXPECT_EQ(DateTimeHook::beforeDecode(std::int64_t{694'224'000'000'000'000})->toMSecsSinceEpoch(),
            1'672'531'200'000);
  // The extra 999,999 ns are less than a millisecond and are dropped.
  EXPECT_EQ(DateTimeHook::beforeDecode(std::int64_t{694'224'000'000'999'999})->toMSecsSinceEpoch(),
            1'672'531'200'000);
  // Zero means no date, and so do a text, even one made of digits, and an empty value.
  EXPECT_FALSE(DateTimeHook::beforeDecode(std::int64_t{0}));
  EXPECT_FALSE(DateTimeHook::beforeDecode(QString("694224000000000000")));
  EXPECT_FALSE(DateTimeHook::beforeDecode(RowValue{}));
  EXPECT_EQ(DateTimeHook::afterEncode(newYear), 694'224'000'000'000'000);
  EXPECT_EQ(DateTimeHook::afterEncode(std::optional<QDateTime>()), std::nullopt);
}

TEST(DateTimeHook, ClampsDatesBeyondWhatNanosecondsHold) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  const auto latest = DateTimeHook::beforeDecode(kMax)->toMSecsSinceEpoch();
  const auto earliest = DateTimeHook::beforeDecode(kMin)->toMSecsSinceEpoch();
  // A 64-bit count of nanoseconds reaches about 292 years to either side of 2001. The largest one
  // divided by a million is 9,223,372,036,854 ms.
  EXPECT_EQ(latest, kMax / 1'000'000 + DateTimeHook::kEpochOffsetMs);
  // Integer division rounds towards zero, giving -9,223,372,036,854, whereas decoding rounds down
  // to the earlier millisecond, hence the extra -1.
  EXPECT_EQ(earliest, kMin / 1'000'000 - 1 + DateTimeHook::kEpochOffsetMs);
  struct Case {
    const char* name;
    RowValue value;
    std::int64_t expectedMs;
  };
  // A real beyond the integer range has no defined conversion to an integer in C++, so it has to
  // be clamped first. 9.3e18 lies just above the limit of about 9.22e18.
  const std::vector<Case> decoded = {
      {"huge real", 1e300, latest},
      {"just past the largest integer", 9.3e18, latest},
      {"hugely negative real", -1e300, earliest},
      {"an ordinary real", 694'224'000'000'000'000.0, 1'672'531'200'000},
  };
  for (const auto& c : decoded) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DateTimeHook::beforeDecode(c.value)->toMSecsSinceEpoch(), c.expectedMs);
  }
  // Encoding starts from milliseconds, so the limits are whole ones: 9,223,372,036,854,000,000 at
  // the top and the same number negated at the bottom. One millisecond further down would no
  // longer fit. The years 9999 and 1000 are both out of range.
  const std::vector<std::pair<QDateTime, std::int64_t>> encoded = {
      {QDateTime(QDate(9999, 12, 31), QTime(0, 0), Qt::UTC), kMax / 1'000'000 * 1'000'000},
      {QDateTime(QDate(1000, 1, 1), QTime(0, 0), Qt::UTC), kMin / 1'000'000 * 1'000'000},
      {QDateTime::fromMSecsSinceEpoch(latest, Qt::UTC), kMax / 1'000'000 * 1'000'000},
  };
  for (const auto& [time, ns] : encoded) {
    SCOPED_TRACE(time.toString(Qt::ISODate).toStdString());
    EXPECT_EQ(DateTimeHook::afterEncode(time), ns);
  }
}

TEST(MessageReactionType, FromReactionType) {
  using Kind = MessageReactionType::Kind;
  const AttachmentModel sticker{.rowId = 1, .guid = "S", .transferName = "s.png"};
  struct Case {
    std::int64_t code;
    QString text;
    bool withAttachment;
    Kind kind;
    ReactionAction action;
    QString emoji;
  };
  // Codes from 2000 add a reaction and those from 3000 remove it, and the last digit gives the
  // kind. For 2006 and 3006 the emoji is read from the text, between the first word and the last "
  // to " or " from ". The fifth text has a second " to " in its quoted part, so its result runs on
  // to “go.
  const std::vector<Case> cases = {
      {2000, "Loved", false, Kind::love, ReactionAction::add, ""},
      {3005, "", false, Kind::question, ReactionAction::remove, ""},
      {2006, "Reacted 😍 to “Hello”", false, Kind::customEmoji, ReactionAction::add, "😍"},
      {3006, "Removed 😍 from “Hello”", false, Kind::customEmoji, ReactionAction::remove, "😍"},
      {2006, "Reacted 😍 to “go to bed”", false, Kind::customEmoji, ReactionAction::add, "😍 to “go"},
      {3007, "", true, Kind::customSticker, ReactionAction::remove, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    auto type = MessageReactionType::fromReactionType(
        c.code, c.text, c.withAttachment ? std::optional(sticker) : std::nullopt);
    EXPECT_EQ(type.kind, c.kind);
    EXPECT_EQ(type.action, c.action);
    EXPECT_EQ(type.emoji, c.emoji);
    // Kind and action together must lead back to the code they were read from.
    EXPECT_EQ(type.getImessageReactionType(), c.code);
  }
  // A sticker code without its attachment, an emoji code whose text does not fit the pattern, and
  // two codes with no kind all end in the same exception, which names the code.
  for (auto [code, text] :
       std::vector<std::pair<int, QString>>{{2007, ""}, {2006, "Liked it"}, {0, ""}, {2008, ""}}) {
    try {
      MessageReactionType::fromReactionType(code, text, std::nullopt);
      ADD_FAILURE() << code;
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(error.what(), "Unknown message reaction: " + std::to_string(code));
    }
  }
}

TEST(MessageReactionType, EmojiTextsForTheAutomation) {
  using Kind = MessageReactionType::Kind;
  // A built-in kind answers with a fixed label, a custom emoji with the emoji itself.
  EXPECT_EQ(MessageReactionType{Kind::laugh}.getImessageEmojiText(), "Ha ha!");
  EXPECT_EQ(
      (MessageReactionType{Kind::customEmoji, ReactionAction::add, "😂"}.getImessageEmojiText()),
      "😂");
  try {
    // A text that is more than an emoji can be held by the record but is refused here, before the
    // automation would look for it.
    MessageReactionType{Kind::customEmoji, ReactionAction::add, "😍 to “go"}.getImessageEmojiText();
    ADD_FAILURE();
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "Unsupported emoji: 😍 to “go");
  }
  EXPECT_THROW(MessageReactionType{Kind::customSticker}.getImessageEmojiText(),
               std::invalid_argument);
  // The list starts at code 2000 and ends with the question reaction, whose removal is 3005.
  const auto supported = MessageReactionType::supportedMessageReactionTypes();
  ASSERT_EQ(supported.size(), 6u);
  EXPECT_EQ(supported.front().getImessageReactionType(), 2000);
  EXPECT_EQ(supported.back().withAction(ReactionAction::remove).getImessageReactionType(), 3005);
}

TEST(AttachmentModel, DerivedValues) {
  // The "~" is expanded from HOME, so a fixed value makes the expected path the same on each
  // machine.
  qputenv("HOME", "/Users/x");
  AttachmentModel a{.filePath = "~/Library/Messages/Attachments/a/b.jpg",
                    .uti = "com.apple.m4a-audio",
                    .mimeType = "image/heic"};
  EXPECT_EQ(a.absolutePath(), "/Users/x/Library/Messages/Attachments/a/b.jpg");
  // The MIME type decides first. Once it is gone the UTI is searched, where "m4a-audio" gives
  // audio, and a UTI that says nothing gives file.
  EXPECT_EQ(a.attachmentType(), "image");
  a.mimeType.reset();
  EXPECT_EQ(a.attachmentType(), "audio");
  a.uti = "public.data";
  EXPECT_EQ(a.attachmentType(), "file");
  // A "~" counts at the start of the path alone; further in it is part of a name.
  a.filePath = "/tmp/~x";
  EXPECT_EQ(a.absolutePath(), "/tmp/~x");
  a.filePath.reset();
  EXPECT_FALSE(a.absolutePath());
}

TEST(Records, RequiredFieldsAndDefaults) {
  Row handle;
  handle.set("ROWID", std::int64_t{4});
  handle.set("id", QString("+1555"));
  // The row has no service column, so the default is used.
  EXPECT_EQ(HandleModel::fromRow(handle).service, "iMessage");

  Row attachment;
  attachment.set("ROWID", std::int64_t{1});
  attachment.set("guid", QString("A"));
  attachment.set("transfer_name", QString("a.png"));
  EXPECT_THROW(AttachmentModel::fromRow(attachment), RowDecodeError);  // no "filename" at all
  // The column must be in the row but may be null, unlike transfer_name below, which must hold a
  // value.
  attachment.set("filename", RowValue{});
  EXPECT_EQ(AttachmentModel::fromRow(attachment).totalBytes, 0);
  attachment.set("transfer_name", RowValue{});
  EXPECT_THROW(AttachmentModel::fromRow(attachment), RowDecodeError);

  auto message = messageRow("Hi", std::nullopt);
  message.set("associated_message_type", std::int64_t{2000});
  // A flag stored as text is true for "true", while "yes" reads as false and does not fail. The
  // integer type code becomes the text "2000".
  message.set("is_from_me", QString("true"));
  message.set("is_read", QString("yes"));
  auto decoded = MessageModel::fromRow(message);
  EXPECT_EQ(decoded.associatedMessageType, "2000");
  EXPECT_EQ(decoded.isFromMe, true);
  EXPECT_EQ(decoded.isRead, false);
  message.set("error", RowValue{});
  EXPECT_THROW(MessageModel::fromRow(message), RowDecodeError);
}

TEST(UniversalText, ChoosesAndCleansTheText) {
  struct Case {
    const char* name;
    std::optional<QString> text;
    std::optional<QByteArray> attributedBody;
    std::optional<QString> expected;
  };
  // A text that is not empty wins, even if it is just blanks, which then trim to "". A missing or
  // empty text gives way to the body, and if that yields nothing the result is nullopt or ""
  // respectively. Cleaning removes the placeholder U+FFFC and outer blanks, so " Hi " followed by
  // the placeholder becomes "Hi". In the malformed bodies 0xC3 opens a two-byte UTF-8 sequence
  // that "(" or the end of the text breaks off.
  const std::vector<Case> cases = {
      {"text wins", "Hello", body("Other"), "Hello"},
      {"body when no text", std::nullopt, body(" Hi \uFFFC"), "Hi"},
      {"body when text empty", "", body("From body"), "From body"},
      {"blanks are kept as text", "   ", body("From body"), ""},
      {"placeholder only", "\uFFFC", std::nullopt, ""},
      {"non-ASCII", std::nullopt, body("Grüße"), "Grüße"},
      {"nothing", std::nullopt, std::nullopt, std::nullopt},
      {"empty bytes", std::nullopt, QByteArray(), std::nullopt},
      {"not an archive", std::nullopt, QByteArray("garbage bytes"), std::nullopt},
      {"plain string body", std::nullopt,
       blob(testing::TypedStreamBuilder().nsString("plain").bytes()), std::nullopt},
      {"empty text, no body", "", std::nullopt, ""},
      // Half a text would pass for the whole message.
      {"malformed UTF-8 body", std::nullopt, body("Hi \xC3( more"), std::nullopt},
      {"malformed UTF-8 body, empty text", "", body("Hi \xC3( more"), ""},
      {"truncated UTF-8 body", std::nullopt, body("Gr\xC3"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MessageModel::fromRow(messageRow(c.text, c.attributedBody)).universalText(),
              c.expected);
  }
}

// The attribute runs stop short, so the text comes from the object table.
TEST(UniversalText, NonAsciiThroughTheObjectTable) {
  // The group "iI" announces two integers and just one follows, after which the stream ends.
  auto bytes = testing::TypedStreamBuilder()
                   .group("@")
                   .beginObject({{"NSAttributedString", 0}, {"NSObject", 0}})
                   .nsString("Grüße")
                   .group("iI")
                   .integer(1)
                   .bytes();
  EXPECT_EQ(MessageModel::fromRow(messageRow(std::nullopt, blob(bytes))).universalText(), "Grüße");
}

TEST(UniversalText, RealBodies) {
  // The file maps each sample's name to its whole string or, if that cannot be decoded, to the
  // start of its text.
  QFile file(testing::sharedDataPath("realdata/typedstream/expected.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const auto expected = nlohmann::json::parse(file.readAll().toStdString());
  for (const auto& [name, entry] : expected.items()) {
    SCOPED_TRACE(name);
    QFile bodyFile(testing::sharedDataPath("realdata/typedstream/" + QString::fromStdString(name)));
    ASSERT_TRUE(bodyFile.open(QIODevice::ReadOnly));
    const auto text =
        MessageModel::fromRow(messageRow(std::nullopt, bodyFile.readAll())).universalText();
    if (entry.contains("string")) {
      auto raw = QString::fromStdString(entry["string"].get<std::string>());
      // Repeats the cleaning of the code under test. Blanks can surface once the placeholder is
      // removed, hence the second trim.
      auto cleaned = raw.trimmed().remove(QChar(0xFFFC)).trimmed();
      // A body with nothing left after cleaning counts as no text, whereas an empty text column
      // would give "".
      EXPECT_EQ(text, cleaned.isEmpty() ? std::nullopt : std::optional(cleaned));
    } else {
      // The archived string runs on into other objects' bytes, which are no UTF-8: no body
      // text, and the message's text column, which holds the whole text, is used instead.
      EXPECT_EQ(text, std::nullopt);
      const auto column = QString::fromStdString(entry["string_starts_with"]);
      // The first readAll() left the position at the end. Without rewinding, the second would
      // return no bytes, and the text column would be tested without a broken body beside it.
      bodyFile.seek(0);
      EXPECT_EQ(MessageModel::fromRow(messageRow(column, bodyFile.readAll())).universalText(),
                column);
    }
  }
}

// Global because Qt takes a plain function pointer as its message handler, so the lambda below
// cannot capture anything.
QStringList logLines;

// The iMessage developer log's lines, written while it lives, into logLines.
class DeveloperLog {
 public:
  DeveloperLog() {
    // Cleared at the start and not at the end, so a test can still examine the lines after the log
    // object is gone.
    logLines.clear();
    QLoggingCategory::setFilterRules("lumra.imessage.debug=true");
    // The handler does not look at the category, so any other Qt message written meanwhile is
    // counted too.
    _previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& line) { logLines << line; });
  }
  ~DeveloperLog() {
    // The handler belongs to the whole process and would otherwise go on collecting during later
    // tests.
    qInstallMessageHandler(_previous);
    QLoggingCategory::setFilterRules("");
  }

 private:
  QtMessageHandler _previous;
};

TEST(AttributedBodyDecoder, LogsOnlyBodiesThatFailToDecode) {
  qsizetype quiet = 0;
  {
    DeveloperLog log;
    const auto convert = &AttributedBodyDecoder::convertAttributedBody;
    EXPECT_FALSE(convert(QByteArray()));
    EXPECT_FALSE(convert(blob(testing::TypedStreamBuilder().nsString("plain").bytes())));
    // Taken after an empty body and a readable archive without an attributed string: both give no
    // text, but neither is a decoding failure, so nothing may have been logged yet.
    quiet = logLines.size();
    EXPECT_FALSE(convert(QByteArray("not an archive at all")));
    EXPECT_FALSE(convert(body("Hi \xC3( more")));
  }
  EXPECT_EQ(quiet, 0);
  ASSERT_EQ(logLines.size(), 2);
  for (const auto& line : logLines)
    EXPECT_TRUE(line.startsWith("Failed to deserialize archive: ")) << line.toStdString();
}

// A body is decoded once per message, also when it gives no text; each failed decoding writes
// one log line.
TEST(UniversalText, ABodyWithoutTextIsDecodedOnceAcrossReads) {
  // Must exist before the first read, since that is when the body is decoded and the line written.
  DeveloperLog log;
  const auto message =
      MessageModel::fromRow(messageRow(std::nullopt, QByteArray("not an archive at all")));
  for (int read = 0; read < 3; ++read) EXPECT_EQ(message.universalText(), std::nullopt);
  EXPECT_FALSE(message.reaction());
  // Copied after the first read, so the copy takes the finished result along and does not decode
  // again.
  const auto copy = message;
  EXPECT_EQ(copy.universalText(), std::nullopt);
  EXPECT_EQ(logLines.size(), 1);
}

TEST(Reaction, FromATapbackRow) {
  auto row = messageRow("Loved “Hello”", std::nullopt);
  // The target guid follows the slash. The second form, "bp:TARGET2", has no slash, and the guid
  // follows the colon.
  row.set("associated_message_guid", QString("p:0/TARGET"));
  row.set("associated_message_type", std::int64_t{2000});
  row.set("is_from_me", std::int64_t{1});
  row.set("date", std::int64_t{694'224'000'000'000'000});
  auto reaction = MessageModel::fromRow(row).reaction();
  ASSERT_TRUE(reaction);
  EXPECT_EQ(reaction->reactedMessageGuid, "TARGET");
  // The user's own reaction reports handle "0", although the row holds 3. With is_from_me at 0 the
  // row's handle is used.
  EXPECT_EQ(reaction->reactedHandleId, "0");
  EXPECT_EQ(reaction->createdAt.toMSecsSinceEpoch(), 1'672'531'200'000);

  row.set("is_from_me", std::int64_t{0});
  row.set("associated_message_guid", QString("bp:TARGET2"));
  reaction = MessageModel::fromRow(row).reaction();
  ASSERT_TRUE(reaction);
  EXPECT_EQ(reaction->reactedMessageGuid, "TARGET2");
  EXPECT_EQ(reaction->reactedHandleId, "3");

  // Type 0 is no reaction, even though the row still names a target message.
  row.set("associated_message_type", std::int64_t{0});
  EXPECT_FALSE(MessageModel::fromRow(row).reaction());
}

TEST(MessageModel, EqualityIgnoresWhatWasAttachedLater) {
  auto a = MessageModel::fromRow(messageRow("Hi", std::nullopt));
  auto b = a;
  // Attached after decoding, so it takes no part in equality.
  b.threadOriginatorMessage.value = std::make_shared<MessageModel>(a);
  EXPECT_EQ(a, b);
  // The copy leaves the thread's first message behind, and it differs from the original even
  // though the list of attachments it was given is empty.
  auto copy = b.withAttachments({});
  EXPECT_FALSE(copy.threadOriginatorMessage.value);
  EXPECT_NE(copy, a);
}

}  // namespace
}  // namespace lumra::imessage
