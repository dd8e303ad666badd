/*
 * Checks ids whose text form is a kind name, a hyphen and the encoded native value, such as
 * "tg-42". Parsing looks the kind up in a registry of decoders, which the fixture resets around
 * each test. The same text form carries equality, hashing and JSON, so ids of different classes
 * can share one container. Failures are told apart by type: bad text, an unregistered kind and an
 * id of the wrong class.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <unordered_set>

#include "core/ids/telegram_object_id.h"
#include "core/ids/temporary_object_id.h"
#include "core/ids/unified_object_id_mapper.h"

namespace lumra::core {
namespace {

// The registry is process-wide: every test starts from the standard kinds.
class ObjectIdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UnifiedObjectIdMapper::registerKind<TemporaryObjectId>();
    UnifiedObjectIdMapper::registerKind<TelegramObjectId>();
  }
  // Registering again replaces whatever a test put in, so suites that run later find the standard
  // kinds too.
  void TearDown() override { SetUp(); }
};

// Each id is written as text, parsed back and compared with the original.
TEST_F(ObjectIdTest, TextFormsRoundTrip) {
  struct Case {
    UnifiedObjectId id;
    QString value;
  };
  // Only the first hyphen separates kind and value, so -100123 becomes "tg--100123". Temporary
  // values are form-encoded from their UTF-8 bytes: a space turns into "+", hence a real "+" has
  // to become "%2B" and "%" becomes "%25". An empty value is allowed and leaves just "temporary-".
  const std::vector<Case> cases = {
      {TelegramObjectId(-100123), "tg--100123"},
      {TelegramObjectId(42), "tg-42"},
      {TemporaryObjectId("a +"), "temporary-a+%2B"},
      {TemporaryObjectId(""), "temporary-"},
      {TemporaryObjectId("50% off+on"), "temporary-50%25+off%2Bon"},
      {TemporaryObjectId("-_.!~*'()"), "temporary--_.!~*'()"},
      {TemporaryObjectId("a/b?c=d&e"), "temporary-a%2Fb%3Fc%3Dd%26e"},
      {TemporaryObjectId(QString::fromUtf8("é🙂")), "temporary-%C3%A9%F0%9F%99%82"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.toStdString());
    EXPECT_EQ(c.id.value(), c.value);
    EXPECT_EQ(c.id.value().capacity(), c.value.size()) << "held by every id: no spare room";
    const auto parsed = UnifiedObjectId::fromValue(c.value);
    EXPECT_EQ(parsed, c.id);
    EXPECT_EQ(parsed.identifier(), c.id.identifier());
    EXPECT_EQ(parsed.toNativeValueString(), c.id.toNativeValueString());
  }
  // Naming the class when parsing gives back the native type, here a number, with its sign kept.
  EXPECT_EQ(UnifiedObjectId::fromValue<TelegramObjectId>("tg--100123").nativeValue(), -100123);
  EXPECT_EQ(UnifiedObjectId::fromValue<TemporaryObjectId>("temporary-a+%2B").nativeValue(), "a +");
  EXPECT_EQ(UnifiedObjectId::fromValue<TemporaryObjectId>("temporary-").nativeValue(), "");
}

TEST_F(ObjectIdTest, KindsKnowTheirMessenger) {
  EXPECT_EQ(TelegramObjectId(1).messengerId(), MessengerId::telegram);
  EXPECT_EQ(TemporaryObjectId("x").messengerId(), MessengerId::unknown);
  // Parsed without naming a class, the id still knows its kind, so is and as work on it.
  const UnifiedObjectId plain = UnifiedObjectId::fromValue("tg-7");
  EXPECT_EQ(plain.messengerId(), MessengerId::telegram);
  EXPECT_TRUE(plain.is<TelegramObjectId>());
  EXPECT_FALSE(plain.is<TemporaryObjectId>());
  EXPECT_EQ(plain.as<TelegramObjectId>().nativeValue(), 7);
}

TEST_F(ObjectIdTest, GeneratedTemporaryIdIsAVersion4Uuid) {
  const auto id = TemporaryObjectId::generate();
  const QString uuid = id.nativeValue();
  EXPECT_EQ(uuid.size(), 36);
  EXPECT_EQ(uuid.count(u'-'), 4);
  // In a UUID the version digit follows two groups and two hyphens: 8 + 1 + 4 + 1 = 14.
  EXPECT_EQ(uuid.at(14), u'4');
  // Hex digits and hyphens need no escaping, so the UUID appears unchanged after the prefix.
  EXPECT_EQ(id.value(), "temporary-" + uuid);
  EXPECT_EQ(UnifiedObjectId::fromValue<TemporaryObjectId>(id.value()), id);
  EXPECT_NE(TemporaryObjectId::generate(), id);
}

TEST_F(ObjectIdTest, BadTextsFailWithTypedErrors) {
  // Returns the error's text, or "no error" when parsing succeeds. Exceptions not derived from
  // Error pass through and fail the test.
  const auto message = [](const QString& value) -> std::string {
    try {
      UnifiedObjectId::fromValue(value);
    } catch (const Error& e) {
      return e.what();
    }
    return "no error";
  };
  // Text without a hyphen is a format error. With one, the part before it is looked up as it
  // stands: case matters, and "-abc" looks up an empty name, which leaves two spaces in the
  // message.
  EXPECT_THROW(UnifiedObjectId::fromValue(""), FormatError);
  EXPECT_EQ(message(""), "Invalid value format");
  EXPECT_EQ(message("tg"), "Invalid value format");
  EXPECT_THROW(UnifiedObjectId::fromValue("nosuchkind-1"), UnimplementedError);
  EXPECT_EQ(message("nosuchkind-1"), "Decoder for nosuchkind is not registered");
  EXPECT_EQ(message("-abc"), "Decoder for  is not registered");
  EXPECT_EQ(message("TG-1"), "Decoder for TG is not registered");
  // Decoder and URI decoding failures propagate as format errors.
  for (const QString bad : {"tg-abc", "tg-", "tg-1.5", "temporary-%zz", "temporary-%2",
                            "temporary-%", "temporary-%FF"}) {
    SCOPED_TRACE(bad.toStdString());
    // The tg values are not whole numbers; the temporary ones hold broken or cut-off escapes, or,
    // with %FF, a byte that is not valid UTF-8.
    EXPECT_THROW(UnifiedObjectId::fromValue(bad), FormatError);
  }
}

TEST_F(ObjectIdTest, ParsedIdOfAnotherClassIsATypeError) {
  // The text itself is valid and its kind is registered; only the class asked for does not match.
  EXPECT_THROW(UnifiedObjectId::fromValue<TemporaryObjectId>("tg-5"), TypeError);
  EXPECT_THROW(UnifiedObjectId(TelegramObjectId(5)).as<TemporaryObjectId>(), TypeError);
}

TEST_F(ObjectIdTest, EqualityAndHashUseTheTextFormAcrossKinds) {
  const TelegramObjectId telegram(5);
  const TemporaryObjectId temporary("5");
  // Both native values read "5", so only the kind in the text form keeps the two ids apart.
  EXPECT_EQ(telegram.toNativeValueString(), temporary.toNativeValueString());
  EXPECT_NE(UnifiedObjectId(telegram), UnifiedObjectId(temporary));

  const TelegramObjectId again(5);
  EXPECT_EQ(telegram, again);
  EXPECT_EQ(std::hash<UnifiedObjectId>{}(telegram), std::hash<UnifiedObjectId>{}(again));
  // A typed id must hash like its general form, or a lookup in a set of general ids would miss it.
  EXPECT_EQ(std::hash<TelegramObjectId>{}(telegram), std::hash<UnifiedObjectId>{}(again));
  EXPECT_EQ(qHash(telegram), qHash(again));

  // However an id was made or passed on, it equals and hashes as one made afresh.
  const auto copied = UnifiedObjectId(telegram);
  // Not const, since std::move on a const object would copy instead.
  auto moved = UnifiedObjectId(TelegramObjectId(5));
  const auto movedTo = std::move(moved);
  const std::vector<UnifiedObjectId> sameIds = {copied, movedTo, UnifiedObjectId::fromValue("tg-5"),
                                                copied.as<TelegramObjectId>(),
                                                nlohmann::json("tg-5").get<UnifiedObjectId>()};
  for (const auto& id : sameIds) {
    EXPECT_EQ(id, telegram);
    EXPECT_EQ(std::hash<UnifiedObjectId>{}(id), std::hash<UnifiedObjectId>{}(telegram));
    EXPECT_EQ(qHash(id, 7), qHash(UnifiedObjectId(telegram), 7));
  }
  EXPECT_NE(qHash(TelegramObjectId(6)), qHash(telegram));

  // Four entries but two distinct ids: "tg-5" three times and "temporary-5" once.
  std::unordered_set<UnifiedObjectId> set{telegram, temporary, again,
                                          UnifiedObjectId::fromValue("tg-5")};
  EXPECT_EQ(set.size(), 2u);
  QSet<UnifiedObjectId> qset{telegram, temporary, again};
  EXPECT_EQ(qset.size(), 2);
}

TEST_F(ObjectIdTest, RegisteringAKindAgainReplacesIt) {
  // The last function runs first and turns the text into the native value; the other builds the id
  // from that. So "abc" becomes "ABC" and then "ABC!".
  UnifiedObjectIdMapper::registerKind<QString>(
      "temporary", [](QString text) -> UnifiedObjectId { return TemporaryObjectId(text + "!"); },
      [](const QString& text) { return text.toUpper(); });
  EXPECT_EQ(UnifiedObjectId::fromValue<TemporaryObjectId>("temporary-abc").nativeValue(), "ABC!");

  UnifiedObjectIdMapper::registerKind<TemporaryObjectId>();
  EXPECT_EQ(UnifiedObjectId::fromValue<TemporaryObjectId>("temporary-abc").nativeValue(), "abc");
}

TEST_F(ObjectIdTest, TravelsInJsonAsItsTextForm) {
  const nlohmann::json j = TelegramObjectId(-100123);
  EXPECT_EQ(j, "tg--100123");
  EXPECT_EQ(j.get<UnifiedObjectId>(), TelegramObjectId(-100123));
  EXPECT_EQ(j.get<TelegramObjectId>().nativeValue(), -100123);
  // JSON that is not a string fails with the same error type as malformed text.
  EXPECT_THROW(nlohmann::json(12).get<UnifiedObjectId>(), FormatError);
}

}  // namespace
}  // namespace lumra::core
