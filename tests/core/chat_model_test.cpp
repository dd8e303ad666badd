/*
 * Checks the value types of the chat model: enums and their stored forms, date conversion, the
 * records for delayed messages, participants and capitalizing. Most tests send a value to JSON or
 * text and back, then compare it with the original and with a literal form. Date tests run in a
 * fixed local time zone set through the environment, and the delayed-message tests build on it
 * because their JSON holds local times. Those tests also register the id kinds before any id is
 * read from JSON.
 */
#include <gtest/gtest.h>

#include <QTimeZone>
#include <cstdlib>
#include <ctime>

#include "core/chat_model/custom_date_time_mapper.h"
#include "core/chat_model/enums.h"
#include "core/chat_model/participant_entity.h"
#include "core/chat_model/send_later_message.h"
#include "core/chat_model/string_extension.h"
#include "core/ids/telegram_object_id.h"
#include "core/ids/temporary_object_id.h"
#include "core/ids/unified_object_id_mapper.h"

namespace lumra::core {
namespace {

// Walks the enum's own table, so a value added there is covered without a change here. Each value
// must survive the trip through its text, its position and JSON.
template <MappedEnum E>
void expectEveryValueRoundTrips() {
  for (const auto& entry : EnumTraits<E>::entries) {
    EXPECT_EQ(fromStoredForm<E>(storedForm(entry.value)), entry.value);
    EXPECT_EQ(fromPosition<E>(position(entry.value)), entry.value);
    EXPECT_EQ(nlohmann::json(entry.value).template get<E>(), entry.value);
  }
}

// Literal texts and positions are needed beside the round trips, which would still pass if a text
// were renamed or two entries changed places.
TEST(MappedEnum, StoredFormsAndPositionsBothWays) {
  EXPECT_EQ(storedForm(SendLaterMessageStatus::cancelled), "CANCELLED");
  EXPECT_EQ(position(SendLaterMessageStatus::cancelled), 3);
  EXPECT_EQ(storedForm(SendLaterMessageType::ifNoReply), "IF_NO_REPLY");
  EXPECT_EQ(position(SendLaterMessageType::ifNoReply), 1);
  EXPECT_EQ(storedForm(DialogsSyncStatus::inProgress), "IN_PROGRESS");
  EXPECT_EQ(fromStoredForm<MessengerId>(QString("IMESSAGE")), MessengerId::imessage);
  EXPECT_EQ(fromPosition<SendLaterMessageStatus>(2), SendLaterMessageStatus::failed);
  EXPECT_EQ(nlohmann::json(MessengerId::telegram), "TELEGRAM");
  EXPECT_EQ(logName(MessengerId::telegram), "MessengerId.telegram");

  expectEveryValueRoundTrips<MessengerId>();
  expectEveryValueRoundTrips<ChatModuleStatus>();
  expectEveryValueRoundTrips<DialogType>();
  expectEveryValueRoundTrips<DialogsSyncStatus>();
  expectEveryValueRoundTrips<SendLaterMessageStatus>();
  expectEveryValueRoundTrips<SendLaterMessageType>();
}

// Matching is exact: letter case, blanks and extra letters all lead to an error instead of a
// default value. JSON values that are not strings fail in the same way as unknown texts.
TEST(MappedEnum, RejectsAnyOtherTextWithoutFallingBack) {
  for (const QString bad : {"telegram", "Telegram", "imessage", "", " TELEGRAM", "TELEGRAMS"}) {
    SCOPED_TRACE(bad.toStdString());
    EXPECT_THROW(fromStoredForm<MessengerId>(bad), FormatError);
    EXPECT_THROW(nlohmann::json(bad.toStdString()).get<MessengerId>(), FormatError);
  }
  EXPECT_THROW(nlohmann::json(1).get<MessengerId>(), FormatError);
  EXPECT_THROW(nlohmann::json(nullptr).get<SendLaterMessageType>(), FormatError);
  // Positions start at 0 and cancelled is 3, so 4 is the first one past the end.
  EXPECT_THROW(fromPosition<SendLaterMessageStatus>(4), RangeError);
  EXPECT_THROW(fromPosition<SendLaterMessageType>(-1), RangeError);
}

// Local time three hours east of UTC, without daylight saving, for the date cases.
class LocalTimeZone : public ::testing::Test {
 protected:
  void SetUp() override {
    // Remembers the old value before it is overwritten; an empty optional means that the variable
    // was not set at all.
    if (const char* tz = std::getenv("TZ")) _saved = tz;
    // POSIX zone strings count westwards, so "-3" means three hours ahead of UTC.
    setTz("LUM-3");
  }
  void TearDown() override {
    if (_saved) {
      setTz(_saved->c_str());
    } else {
      // Restoring an unset variable means removing it, because an empty TZ is a setting of its
      // own.
      unsetenv("TZ");
      tzset();
    }
  }

 private:
  static void setTz(const char* tz) {
    setenv("TZ", tz, 1);
    // Makes the C library read the changed variable; without it, local time could go on using the
    // old zone.
    tzset();
  }
  std::optional<std::string> _saved;
};

QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

using CustomDateTimeMapperTest = LocalTimeZone;

// Text with a zone keeps its instant: 10:20:30.250 at +02:00 is 08:20:30.250 UTC. Text without one
// is read as local time, so "2024-03-05" is midnight at UTC+3, or 21:00 UTC on the day before.
// Whole numbers are milliseconds since the epoch and may be negative. Digits beyond milliseconds
// are dropped, so .123456 becomes 123 ms.
TEST_F(CustomDateTimeMapperTest, DecodesTextsAndMillisecondsToLocalTime) {
  struct Case {
    nlohmann::json value;
    QDateTime instant;
  };
  const std::vector<Case> cases = {
      {"2024-03-05T10:20:30Z", utc(2024, 3, 5, 10, 20, 30)},
      {"2024-03-05T10:20:30.250+02:00", utc(2024, 3, 5, 8, 20, 30, 250)},
      {"2024-03-05T10:20:30.123456", utc(2024, 3, 5, 7, 20, 30, 123)},
      {"2024-03-05 10:20", utc(2024, 3, 5, 7, 20)},
      {"2024-03-05", utc(2024, 3, 4, 21, 0)},
      // Minutes followed by a fraction: read by the part before ".", not as 10:20:33.
      {"2024-03-05 10:20.55", utc(2024, 3, 5, 7, 20)},
      {0, utc(1970, 1, 1, 0, 0)},
      {-86'400'000, utc(1969, 12, 31, 0, 0)},
      {1'709'634'030'000, utc(2024, 3, 5, 10, 20, 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    const QDateTime decoded = CustomDateTimeMapper::decode(c.value);
    EXPECT_EQ(decoded, c.instant);
    // QDateTime compares instants across zones, so the equality above would also hold for a UTC
    // result; the local form needs its own check.
    EXPECT_EQ(decoded.timeSpec(), Qt::LocalTime);
  }
  EXPECT_EQ(CustomDateTimeMapper::decode("2024-03-05 10:20").time(), QTime(10, 20));
  EXPECT_EQ(CustomDateTimeMapper::decode("2024-03-05").time(), QTime(0, 0));
}

// Three kinds of failure are kept apart: a JSON value of the wrong type, a text that is no date,
// and a whole number out of range. Well-formed texts with impossible parts, such as month 13 or
// hour 25, belong to the second kind.
TEST_F(CustomDateTimeMapperTest, RejectsWhatIsNotADate) {
  for (const nlohmann::json& bad : {nlohmann::json(1.5), nlohmann::json(nullptr),
                                    nlohmann::json(true), nlohmann::json::object()}) {
    SCOPED_TRACE(bad.dump());
    try {
      CustomDateTimeMapper::decode(bad);
      ADD_FAILURE() << "no error";
    } catch (const TypeError& e) {
      EXPECT_STREQ(e.what(), "CustomDateTimeMapper - decode: value is not a String");
    }
  }
  for (const char* bad : {"", "garbage", "2024-13-45", "2024-03-05T25:00"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(CustomDateTimeMapper::decode(bad), FormatError);
  }
  EXPECT_THROW(CustomDateTimeMapper::decode(8'640'000'000'000'001), RangeError);
  // Extreme values guard the range check itself: the smallest signed number has no positive
  // counterpart, and the largest unsigned one would turn into -1, a valid instant, if it were
  // simply cast to signed.
  EXPECT_THROW(CustomDateTimeMapper::decode(std::numeric_limits<std::int64_t>::min()), RangeError);
  EXPECT_THROW(CustomDateTimeMapper::decode(std::numeric_limits<std::uint64_t>::max()), RangeError);
}

// The text carries no zone, so 10:20:30.250 UTC is written as 13:20:30.250 and gives the same
// instant back only where the local zone is the same.
TEST_F(CustomDateTimeMapperTest, EncodesLocalTimeWithoutZone) {
  const QDateTime date = utc(2024, 3, 5, 10, 20, 30, 250);
  EXPECT_EQ(CustomDateTimeMapper::encode(date), "2024-03-05T13:20:30.250");
  EXPECT_EQ(CustomDateTimeMapper::decode(CustomDateTimeMapper::encode(date).toStdString()), date);
}

class SendLaterRecords : public LocalTimeZone {
 protected:
  void SetUp() override {
    // This override hides the base version, so the zone has to be set by an explicit call; the
    // expected texts below depend on it.
    LocalTimeZone::SetUp();
    // Ids are stored as prefixed text, and the mapper needs the kinds registered to turn
    // "temporary-m1" or "tg-77" back into typed ids.
    UnifiedObjectIdMapper::registerKind<TemporaryObjectId>();
    UnifiedObjectIdMapper::registerKind<TelegramObjectId>();
  }

  // Returns a new record on each call, so a test can alter its copy and compare it with an
  // untouched one.
  SendLaterMessageEntity entity() const {
    return {.messageId = TemporaryObjectId("m1"),
            .dialogId = TelegramObjectId(-100123),
            .messageText = "See you",
            .sendDate = utc(2024, 3, 5, 10, 20),
            .status = SendLaterMessageStatus::pending,
            .type = SendLaterMessageType::ifNoReply,
            .sendIfNewerThanMessageId = TelegramObjectId(77)};
  }
};

TEST_F(SendLaterRecords, EntityJsonRoundTripsByFieldNames) {
  // The doubled dash in "tg--100123" is right: one ends the prefix, the other is the minus sign of
  // the id.
  const nlohmann::json j = entity();
  EXPECT_EQ(j, nlohmann::json::parse(R"({
    "messageId": "temporary-m1", "dialogId": "tg--100123", "messageText": "See you",
    "sendDate": "2024-03-05T13:20:00.000", "status": "PENDING", "type": "IF_NO_REPLY",
    "sendIfNewerThanMessageId": "tg-77"})"));
  EXPECT_EQ(j.get<SendLaterMessageEntity>(), entity());

  // Two fields may be absent: a missing type is read as regardless, and a missing newer-than id
  // stays empty.
  nlohmann::json minimal = j;
  minimal.erase("type");
  minimal.erase("sendIfNewerThanMessageId");
  const auto decoded = minimal.get<SendLaterMessageEntity>();
  EXPECT_EQ(decoded.type, SendLaterMessageType::regardless);
  EXPECT_FALSE(decoded.sendIfNewerThanMessageId);

  // Other faults are refused rather than repaired: a status in lower case, a missing dialog id, or
  // an array in place of the object.
  nlohmann::json lowerCase = j;
  lowerCase["status"] = "pending";
  EXPECT_THROW(lowerCase.get<SendLaterMessageEntity>(), FormatError);
  nlohmann::json missing = j;
  missing.erase("dialogId");
  EXPECT_THROW(missing.get<SendLaterMessageEntity>(), FormatError);
  EXPECT_THROW(nlohmann::json::array().get<SendLaterMessageEntity>(), FormatError);
}

TEST_F(SendLaterRecords, EntitiesCompareAndHashByValue) {
  EXPECT_EQ(entity(), entity());
  EXPECT_EQ(qHash(entity()), qHash(entity()));

  auto cleared = entity();
  cleared.sendIfNewerThanMessageId.reset();
  EXPECT_NE(cleared, entity());
  // Unequal values may in general share a hash. The check is there to show that the optional id
  // takes part in hashing, and it holds for these fixed values.
  EXPECT_NE(qHash(cleared), qHash(entity()));
  auto resent = entity();
  resent.status = SendLaterMessageStatus::sent;
  EXPECT_NE(resent, entity());
}

// A create request is stricter than the stored entity: without a type it is refused instead of
// falling back to regardless. An empty optional id is written as null, not left out, and null has
// to be read back as empty.
TEST_F(SendLaterRecords, CreateRequestNeedsItsType) {
  const CreateSendLaterMessageDto dto{.dialogId = TelegramObjectId(5),
                                      .messageText = "hi",
                                      .sendDate = utc(2024, 1, 1, 0, 0),
                                      .type = SendLaterMessageType::regardless};
  const nlohmann::json j = dto;
  EXPECT_EQ(j.get<CreateSendLaterMessageDto>(), dto);
  EXPECT_TRUE(j.at("sendIfNewerThanMessageId").is_null());
  nlohmann::json untyped = j;
  untyped.erase("type");
  EXPECT_THROW(untyped.get<CreateSendLaterMessageDto>(), FormatError);
}

// A query matches any part of a searched text without regard to case. "kovac" is found only in the
// second email address, since the name stops at "Kov", and "lisbon" finds nothing because the
// location is not searched. An empty query matches everyone.
TEST(ParticipantEntity, MatchesQueryInSearchedFieldsOnly) {
  ParticipantEntity person{.id = 3,
                           .messengerParticipantIds = {TelegramObjectId(9)},
                           .displayName = "Mira Kov",
                           .bio = "Climbs on weekends",
                           .location = "Lisbon",
                           .phones = {"+351 912 000 111"},
                           .emails = {"mira@home.example", "Mira.KOVACS@Work.example"}};
  struct Case {
    QString query;
    bool matches;
  };
  for (const auto& [query, matches] : std::vector<Case>{{"kovac", true},
                                                        {"MIRA", true},
                                                        {"weekends", true},
                                                        {"912 000", true},
                                                        {"", true},
                                                        {"lisbon", false},
                                                        {"nobody", false}}) {
    SCOPED_TRACE(query.toStdString());
    EXPECT_EQ(person.matchesQuery(query), matches);
  }
}

// Copying with a new name must carry over the other fields, including the flag for a changed name.
TEST(ParticipantEntity, CopyWithAndJson) {
  const ParticipantEntity person{.id = 3,
                                 .messengerParticipantIds = {TelegramObjectId(9)},
                                 .displayName = "Mira",
                                 .bio = "b",
                                 .location = "l",
                                 .photoLocalUrl = "/tmp/p.png",
                                 .phones = {"1"},
                                 .emails = {"e@x"},
                                 .displayNameChanged = true};
  const auto renamed = person.copyWith("Mira K");
  EXPECT_EQ(renamed.displayName, "Mira K");
  // The dumped texts are compared, so the unset contactId must appear as null and may not be left
  // out. In the expected value a list with a single text becomes a JSON array, because nlohmann
  // makes objects only from lists of key and value pairs.
  EXPECT_EQ(renamed.toJson().dump(), nlohmann::json({{"id", 3},
                                                     {"messengerParticipantIds", {"tg-9"}},
                                                     {"displayName", "Mira K"},
                                                     {"bio", "b"},
                                                     {"location", "l"},
                                                     {"phones", {"1"}},
                                                     {"emails", {"e@x"}},
                                                     {"photoLocalUrl", "/tmp/p.png"},
                                                     {"contactId", nullptr},
                                                     {"displayNameChanged", true}})
                                         .dump());
}

// Everything after the first letter is lowered, beyond ASCII as well, and an empty text must pass
// through without its first letter being touched.
TEST(Capitalize, UpperFirstLowerRest) {
  for (const auto& [in, out] : std::vector<std::pair<QString, QString>>{
           {"pHOTO", "Photo"},
           {"a", "A"},
           {"", ""},
           {QString::fromUtf8("éLAN"), QString::fromUtf8("Élan")}}) {
    EXPECT_EQ(capitalize(in), out);
  }
}

}  // namespace
}  // namespace lumra::core
