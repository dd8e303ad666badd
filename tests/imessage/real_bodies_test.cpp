#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>

#include "core/errors.h"
#include "imessage/typed_stream/foundation_objects.h"
#include "imessage/typed_stream/leading_text.h"
#include "imessage/typed_stream/unarchiver.h"
#include "support/test_support.h"

namespace lumra::imessage {
namespace {

const char* const kBodies[] = {"AttributedBodyTextOnly",
                               "AttributedBodyTextOnly2",
                               "WeirdText",
                               "URL",
                               "MultiPart",
                               "ExtraData",
                               "Blank"};

std::string readShared(const QString& name) {
  QFile file(testing::sharedDataPath("realdata/typedstream/" + name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
  auto bytes = file.readAll();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The attributed string of a full decoding, or else the first string of the object table.
std::optional<std::string> bodyString(const Value& decoded) {
  auto list = decoded.asList();
  if (!list) return std::nullopt;
  for (const auto& element : *list) {
    if (auto group = element.as<TypedGroup>()) {
      for (const auto& value : group->values) {
        if (auto string = value.as<NSAttributedString>()) return string->string.str();
      }
    } else if (auto entry = element.asList()) {
      for (const auto& value : *entry) {
        if (auto string = value.as<NSString>()) return string->string.str();
        if (auto string = value.as<NSAttributedString>()) return string->string.str();
      }
    }
  }
  return std::nullopt;
}

TEST(RealBodies, EachDecodesToItsString) {
  auto expected = nlohmann::json::parse(readShared("expected.json"));
  for (const char* name : kBodies) {
    SCOPED_TRACE(name);
    const auto& entry = expected.at(name);
    auto string =
        bodyString(Unarchiver::open(readShared(name), BinaryDecoding::decodable).decodeAll());
    ASSERT_TRUE(string);
    if (entry.contains("string")) {
      EXPECT_EQ(*string, entry.at("string").get<std::string>());
    } else {
      EXPECT_TRUE(string->starts_with(entry.at("string_starts_with").get<std::string>()))
          << *string;
    }
  }
}

// Each real body cut at every length, then mutated at random.
void forEachDamagedBody(const std::function<void(const std::string&)>& use) {
  std::mt19937 random(20240611);
  for (const char* name : kBodies) {
    auto body = readShared(name);
    for (std::size_t length = 0; length <= body.size(); ++length) use(body.substr(0, length));
    for (int round = 0; round < 3000; ++round) {
      auto mutated = body;
      auto edits = 1 + random() % 4;
      for (std::uint32_t i = 0; i < edits; ++i) {
        auto at = random() % mutated.size();
        switch (random() % 4) {
          case 0:
            mutated[at] = static_cast<char>(random());
            break;
          case 1:
            mutated[at] = static_cast<char>(mutated[at] ^ (1 << (random() % 8)));
            break;
          case 2:
            mutated.insert(at, 1, static_cast<char>(0x80 + random() % 8));
            break;
          default:
            mutated.erase(at, 1 + random() % 8);
        }
        if (mutated.empty()) break;
      }
      use(mutated);
    }
  }
}

// Truncated and mutated real bodies end in a value or a core error, never a crash or a hang.
TEST(RealBodies, SurviveTruncationAndMutation) {
  forEachDamagedBody([](const std::string& data) {
    try {
      Unarchiver::open(data).decodeAll();
    } catch (const core::Error&) {
      // too short for a header, or no readable property list
    }
  });
}

// The text read ahead of the rest of a body is the one its full decoding gives; every real
// body is read that way.
TEST(RealBodies, TheTextReadAheadIsTheFullDecodingsText) {
  for (const char* name : kBodies) {
    SCOPED_TRACE(name);
    const auto body = readShared(name);
    const auto ahead = leadingAttributedText(body);
    ASSERT_TRUE(ahead);
    EXPECT_EQ(ahead, bodyString(Unarchiver::open(body, BinaryDecoding::decodable).decodeAll()));
  }
  int readAhead = 0;
  forEachDamagedBody([&](const std::string& data) {
    const auto ahead = leadingAttributedText(data);
    if (!ahead) return;
    ++readAhead;
    std::optional<std::string> full;
    try {
      full = bodyString(Unarchiver::open(data, BinaryDecoding::decodable).decodeAll());
    } catch (const core::Error&) {
    }
    EXPECT_EQ(ahead, full) << ::testing::PrintToString(data);
  });
  // Most damage falls after the text: the comparison covers many bodies.
  EXPECT_GT(readAhead, 1000);
}

}  // namespace
}  // namespace lumra::imessage
