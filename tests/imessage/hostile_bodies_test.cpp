// Bodies built to attack the decoder: each ends in a clear error or its text, with work bounded
// by the body's size (unbounded, these ran for hours or took gigabytes).
#include "testing/typedstream_builder/hostile_bodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bench/typed_stream/heap_count.h"
#include "core/errors.h"
#include "imessage/models/attributed_body_decoder.h"
#include "imessage/typed_stream/foundation_objects.h"
#include "imessage/typed_stream/typed_stream_errors.h"
#include "imessage/typed_stream/typed_stream_reader.h"
#include "imessage/typed_stream/unarchiver.h"
#include "testing/typedstream_builder/typed_stream_builder.h"

namespace lumra::imessage {
namespace {

using testing::TypedStreamBuilder;

std::string bigEndian(std::uint64_t value, int width) {
  std::string bytes;
  for (int i = width - 1; i >= 0; --i) bytes.push_back(static_cast<char>(value >> (8 * i)));
  return bytes;
}

// A binary property list of the given encoded objects (references four bytes wide); object 0 is
// the top.
std::string propertyList(const std::vector<std::string>& objects) {
  std::string data = "bplist00";
  std::string offsets;
  for (const auto& object : objects) {
    offsets += bigEndian(data.size(), 4);
    data += object;
  }
  auto offsetTable = data.size();
  data += offsets;
  std::string trailer(6, '\0');
  trailer += {4, 4};
  trailer += bigEndian(objects.size(), 8) + bigEndian(0, 8) + bigEndian(offsetTable, 8);
  return data + trailer;
}

// An array whose count takes the long form.
std::string arrayOf(const std::vector<std::uint32_t>& references) {
  std::string object = "\xAF\x12" + bigEndian(references.size(), 4);
  for (auto reference : references) object += bigEndian(reference, 4);
  return object;
}

std::string asciiString(std::size_t length) {
  return "\x5F\x12" + bigEndian(length, 4) + std::string(length, 'x');
}

// Arrays each holding the next, `depth` deep, around one integer.
std::string nestedArrays(std::uint32_t depth) {
  std::vector<std::string> objects;
  for (std::uint32_t i = 0; i < depth; ++i) objects.push_back(arrayOf({i + 1}));
  objects.push_back("\x10\x07");
  return propertyList(objects);
}

std::string propertyListError(const std::string& data) {
  try {
    Unarchiver::open(data).decodeAll();
  } catch (const core::FormatError& error) {
    return error.what();
  }
  return "decoded";
}

TEST(HostileBodies, PropertyListsTooDeepOrExpandingTooFarAreRefusedBeforeParsing) {
  struct Case {
    const char* name;
    std::string data;
    std::string outcome;
  };
  std::vector<std::uint32_t> manyReferences(5000, 1);
  const Case cases[] = {
      {"shallow", nestedArrays(10), "decoded"},
      {"tens of thousands deep", nestedArrays(30000), "Property list nested too deeply"},
      {"one string referred to twice", propertyList({arrayOf({1, 1}), asciiString(60000)}),
       "decoded"},
      // 300 MB of copies out of 80 KB.
      {"one string referred to 5000 times",
       propertyList({arrayOf(manyReferences), asciiString(60000)}),
       "Property list expands too far"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(propertyListError(c.data), c.outcome);
  }
}

// Every event until the stream ends; the error that ended it, if any.
std::string drain(const std::string& data) {
  TypedStreamReader reader(data);
  try {
    while (reader.moveNext()) {
    }
  } catch (const core::Error& error) {
    return error.what();
  }
  return "drained";
}

TEST(HostileBodies, SharedEncodingsOfEmptyValuesAreBoundedByTheBodySize) {
  struct Case {
    const char* name;
    std::string encoding;
    int groups;
    std::string outcome;
  };
  const Case cases[] = {
      {"a few groups of empty values", std::string(100, '!'), 10, "drained"},
      // 10^8 values out of 30 KB.
      {"zero-width values reused", std::string(10000, '!'), 20000,
       "Typedstream holds more values than its size allows"},
      {"a long struct name reused", "{" + std::string(20000, 'a') + "=}", 20000,
       "Typedstream holds more values than its size allows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TypedStreamBuilder body;
    for (int i = 0; i < c.groups; ++i) body.group(c.encoding);
    EXPECT_EQ(drain(body.bytes()), c.outcome);
  }
}

TEST(HostileBodies, AnEncodingReferredToOverAndOverEndsWithinAFewValuesPerByte) {
  // Each value decoded holds some 70 bytes of heap: 10 MB at most for one of these 40 KB bodies.
  constexpr std::size_t kMostEvents = 150'000;
  const std::string fields(10000, '!');
  for (const auto& encoding : {fields, "{many=" + fields + "}"}) {
    SCOPED_TRACE(encoding.substr(0, 8));
    TypedStreamBuilder body;
    while (body.bytes().size() < 40 * 1024) body.group(encoding);
    TypedStreamReader reader(body.bytes());
    std::size_t events = 0;
    try {
      while (reader.moveNext()) ++events;
      FAIL() << "decoded to the end";
    } catch (const InvalidTypedStreamError& error) {
      EXPECT_STREQ(error.what(), "Typedstream holds more values than its size allows");
    }
    EXPECT_LT(events, kMostEvents);
  }
}

// The string of the attributed string that is the body's one top-level value.
std::string attributedText(const std::string& data) {
  auto decoded = Unarchiver::open(data, BinaryDecoding::all).decodeAll();
  auto groups = decoded.asList();
  if (!groups || groups->size() != 1) return "not decoded";
  auto group = groups->front().as<TypedGroup>();
  auto string = group ? group->values.front().as<NSAttributedString>() : nullptr;
  return string ? string->string.str() : "not decoded";
}

// "Hi" whose one attribute dictionary holds `entries` entries all referring to one data object
// that holds `inner`.
std::string referringManyTimes(const std::string& inner, int entries) {
  TypedStreamBuilder body;
  body.attributedString("Hi", {{1, 2}}, true, [&](TypedStreamBuilder& b, std::int64_t) {
    std::vector<std::pair<TypedStreamBuilder::Writer, TypedStreamBuilder::Writer>> items;
    std::int64_t data = -1;
    for (int i = 0; i < entries; ++i) {
      items.emplace_back([i](auto& w) { w.nsString("key" + std::to_string(i)); },
                         [&data, &inner](auto& w) {
                           if (data < 0) {
                             data = w.nextObjectNumber();
                             w.nsData(inner);
                           } else {
                             w.group("@").objectReference(data);
                           }
                         });
    }
    b.nsDictionary(items);
  });
  return body.bytes();
}

TEST(HostileBodies, EachNestedArchiveIsDecodedOnce) {
  // Four levels of 100 references each: 10^8 decodings if each reference decoded its archive.
  std::string body = TypedStreamBuilder().nsString("innermost").bytes();
  for (int level = 0; level < Unarchiver::kMaxNestedArchives; ++level) {
    body = referringManyTimes(body, 100);
  }
  EXPECT_EQ(attributedText(body), "Hi");
}

TEST(HostileBodies, RunLengthsOutOfIntegerRangeEndInTheText) {
  const double lengths[] = {1e300, -1e300, std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(), 0x1p63};
  for (double length : lengths) {
    SCOPED_TRACE(length);
    TypedStreamBuilder body;
    body.group("@").beginObject({{"NSMutableAttributedString", 0}, {"NSAttributedString", 0}});
    body.nsString("Hi", true);
    body.group("id").integer(1).real(length);
    body.nsDictionary({{[](auto& b) { b.nsString("__kIMMessagePartAttributeName"); },
                        [](auto& b) { b.nsNumber(0); }}});
    body.group("iI").integer(1).integer(2);
    body.endObject();
    EXPECT_EQ(attributedText(body.bytes()), "Hi");
  }
}

TEST(HostileBodies, LargeDataObjectsAreReadAsBytes) {
  std::string bytes(6 * 1024 * 1024, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31);
  auto decoded = Unarchiver::open(TypedStreamBuilder().nsData(bytes).bytes()).decodeAll();
  auto group = decoded.asList()->front().as<TypedGroup>();
  ASSERT_TRUE(group);
  auto data = group->values.front().as<NSData>();
  ASSERT_TRUE(data);
  EXPECT_EQ(data->data, bytes);
}

TEST(HostileBodies, ALargeStringReferredToOverAndOverCostsNoMoreThanTheBodyHolds) {
  // A reference shares what it refers to: the heap a decoding takes follows the values a body
  // holds, some tens of bytes for each byte at most (copied, each reference here took 20 KB, some
  // 5,000 bytes for each byte). A sanitized build counts Qt's own reallocations as well.
  constexpr std::int64_t kMostHeapPerByte = 100;
  for (const auto& body : testing::largeStringReferredToOverAndOver()) {
    SCOPED_TRACE(body.name);
    const QByteArray bytes(body.bytes.data(), std::ssize(body.bytes));
    testing::heap::startCounting();
    const auto text = AttributedBodyDecoder::convertAttributedBody(bytes);
    const auto heap = testing::heap::stopCounting();
    EXPECT_EQ(text.value_or("not decoded"),
              body.text.empty() ? "not decoded" : QString::fromStdString(body.text));
    EXPECT_LT(heap.allocated, kMostHeapPerByte * std::ssize(body.bytes));
  }
}

}  // namespace
}  // namespace lumra::imessage
