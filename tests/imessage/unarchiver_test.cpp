/*
 * Decodes built archives and binary property lists with Unarchiver and checks the resulting Value
 * trees. For a typed stream decodeAll() returns a list of TypedGroup objects, one for each
 * top-level group; when decoding fails it returns the object table instead, whose elements are
 * lists. decodeTypedValues() reads a single group and lets the error through, which
 * firstGroupError uses to get at the message. Property lists go through the same open() and
 * decodeAll(), but give plain maps, lists and scalars. Numbers in references follow the order in
 * which objects, classes and strings enter the table, so the order of builder calls matters.
 */
#include "imessage/typed_stream/unarchiver.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include "core/errors.h"
#include "imessage/typed_stream/foundation_objects.h"
#include "testing/typedstream_builder/typed_stream_builder.h"

namespace lumra::imessage {
namespace {

using testing::AttributeRun;
using testing::TypedStreamBuilder;

TypedStreamBuilder newStream() {
  return TypedStreamBuilder();
}

// The reference points into the argument, so the Value has to outlive it; callers keep the decoded
// result in a variable for that reason. On a wrong type the test is marked failed and continues
// with an empty list, which is static so that the reference stays valid.
const Value::List& listOf(const Value& value) {
  static const Value::List empty;
  EXPECT_TRUE(value.asList()) << value.typeName();
  return value.asList() ? *value.asList() : empty;
}

// The single value of a decoding that went through: one top-level group of one value.
Value onlyValue(const std::string& data) {
  auto decoded = Unarchiver::open(data).decodeAll();
  const auto& groups = listOf(decoded);
  EXPECT_EQ(groups.size(), 1u);
  // as<TypedGroup>() gives null for the lists of a fallback table, and that is how a failed
  // decoding is noticed.
  auto group = groups.empty() ? nullptr : groups.front().as<TypedGroup>();
  EXPECT_TRUE(group) << "the object table came back: the decoding failed";
  // Copies the value out before the decoded tree goes away. A result of the wrong shape gives a
  // null Value, so the caller's ASSERT_TRUE fails instead of a null pointer being followed.
  return group && group->values.size() == 1 ? group->values.front() : Value();
}

TEST(Unarchiver, DecodesAttributedStringsReadingEachDictionaryOnce) {
  // The run lengths 5 + 1 + 3 + 2 cover the 11 characters of the text. Dictionary 1 comes back
  // after its first use and again after dictionary 2, so a decoder expecting a dictionary body
  // with each run would lose its place.
  auto data = newStream().attributedString("Hello world", {{1, 5}, {1, 1}, {2, 3}, {1, 2}}).bytes();
  auto value = onlyValue(data);
  auto string = value.as<NSMutableAttributedString>();
  ASSERT_TRUE(string);
  EXPECT_EQ(string->string, "Hello world");
  auto decoded = Unarchiver::open(data).decodeAll();
  auto top = listOf(decoded).front().as<TypedGroup>();
  EXPECT_EQ(top->typeName(), "TypedValue");
  EXPECT_EQ(*top->encodings, std::vector<std::string>{"@"});
}

// The literal below is split before "e" because e is a hex digit and would otherwise be taken into
// the escape \x9f.
TEST(Unarchiver, RunsCountUtf16UnitsSoTextsBeyondAsciiDecodeWhole) {
  // "Grüße 👋": 8 characters, 9 UTF-16 units (the emoji is two), 12 bytes.
  const std::string text =
      "Gr\xc3\xbc\xc3\x9f"
      "e \xf0\x9f\x91\x8b";
  auto value = onlyValue(newStream().attributedString(text, {{1, 6}, {2, 3}}).bytes());
  auto string = value.as<NSMutableAttributedString>();
  ASSERT_TRUE(string);
  EXPECT_EQ(string->string, text);
}

TEST(Unarchiver, RunsThatStopShortOfTheTextEndTheAttributes) {
  // The run covers 3 of 5 characters; the string must still come back whole.
  const auto value = onlyValue(newStream().attributedString("Hello", {{1, 3}}).bytes());
  auto string = value.as<NSMutableAttributedString>();
  ASSERT_TRUE(string);
  EXPECT_EQ(string->string, "Hello");
}

TEST(Unarchiver, ABodyCutRightAfterItsLastValueEndsItsOpenObjects) {
  auto data = newStream().attributedString("Hello", {{1, 5}}).bytes();
  // Makes sure there are end-of-object tags to strip, since otherwise the loop would leave the
  // body intact and the test would prove nothing.
  ASSERT_EQ(static_cast<unsigned char>(data.back()), 0x86);
  while (static_cast<unsigned char>(data.back()) == 0x86) data.pop_back();
  const auto value = onlyValue(data);
  auto string = value.as<NSMutableAttributedString>();
  ASSERT_TRUE(string);
  EXPECT_EQ(string->string, "Hello");
}

// The error that ends decoding the first top-level group; decodeAll swallows it.
std::string firstGroupError(const std::string& data) {
  // Each call opens its own Unarchiver, so the same data can be decoded again from the start
  // afterwards.
  auto unarchiver = Unarchiver::open(data);
  try {
    unarchiver.decodeTypedValues();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "no error";
}

TEST(Unarchiver, RaisesTheDecodingErrorsThatDecodeAllTurnsIntoTheTable) {
  auto nsObject = std::vector<testing::ArchivedClassSpec>{{"NSObject", 0}};
  struct Case {
    std::string name;
    std::string data;
    std::string error;
  };
  // In the first two cases "x" is entry 0 of the table. Reference 1 is therefore just past the
  // end, while reference 0 exists but is a C string where an object is required. NSObject reads
  // nothing from its body, so a group found there stands where the end tag was expected. The cases
  // for NSNumber and NSData have no end tag, because the error is raised before it would be read.
  const Case cases[] = {
      {"reference equal to the table length",
       newStream().group("*@").cString("x").objectReference(1).bytes(),
       "Reference number out of bounds: 1"},
      {"reference of the wrong type",
       newStream().group("*@").cString("x").objectReference(0).bytes(),
       "Object reference type mismatch: reference should point to an object of type "
       "ObjectReferenceType.object"},
      {"NSString version 0",
       newStream()
           .group("@")
           .beginObject({{"NSString", 0}, {"NSObject", 0}})
           .group("+")
           .unsharedString("x")
           .endObject()
           .bytes(),
       "Unsupported version: 0"},
      {"negative NSArray count",
       newStream()
           .group("@")
           .beginObject({{"NSArray", 0}, {"NSObject", 0}})
           .group("i")
           .integer(-2)
           .endObject()
           .bytes(),
       "NSArray element count cannot be negative: -2"},
      {"negative NSMutableDictionary count",
       newStream()
           .group("@")
           .beginObject({{"NSMutableDictionary", 0}})
           .group("i")
           .integer(-1)
           .endObject()
           .bytes(),
       "NSMutableDictionary element count cannot be negative: -1"},
      {"unexpected encoding",
       newStream().group("@").beginObject({{"NSArray", 0}}).group("@").nil().endObject().bytes(),
       "Expected [i], but got [@] in stream"},
      {"object without class", newStream().group("@").raw({0x84, 0x85}).bytes(),
       "Object class must be a CClass, not Null"},
      {"NSNumber without type encoding",
       newStream().group("@").beginObject({{"NSNumber", 0}}).group("*").nil().bytes(),
       "Invalid type encoding: null"},
      {"body after a reader",
       newStream().group("@").beginObject(nsObject).group("i").integer(1).endObject().bytes(),
       "Expected EndObject"},
      {"negative data length",
       newStream().group("@").beginObject({{"NSData", 0}}).group("i").integer(-1).bytes(),
       "Data object length cannot be negative: -1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(firstGroupError(c.data), c.error) << c.name;
    auto decoded = Unarchiver::open(c.data).decodeAll();
    for (const auto& element : listOf(decoded)) {
      // Elements that are lists mark the object table; a successful decoding would hold TypedGroup
      // objects here.
      EXPECT_TRUE(element.asList()) << c.name << ": decodeAll must return the object table";
    }
  }
}

TEST(Unarchiver, ReadsFoundationObjectsAndRefersBackToThem) {
  auto builder = newStream();
  builder.group("@").beginObject({{"NSMutableArray", 0}, {"NSArray", 0}, {"NSObject", 0}});
  // The count has to equal the number of elements written next: number, data, date and set.
  builder.group("i").integer(4);
  // Must be asked for before the object is written, as it gives the number the next object will
  // receive.
  auto numberEntry = builder.nextObjectNumber();
  builder.nsNumber(42);
  auto dataEntry = builder.nextObjectNumber();
  builder.nsData("\x01\x02");
  builder.group("@").beginObject({{"NSDate", 0}}).group("d").real(1.5).endObject();
  builder.group("@")
      .beginObject({{"NSSet", 0}})
      .group("I")
      .integer(1)
      .nsString("in a set")
      .endObject();
  builder.endObject();
  // Two more top-level groups that only refer back to elements of the array, which makes three
  // groups in all.
  builder.group("@").objectReference(numberEntry).group("@").objectReference(dataEntry);

  auto decoded = Unarchiver::open(builder.bytes()).decodeAll();
  const auto& groups = listOf(decoded);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_TRUE(groups[0].as<TypedGroup>()->values[0].as<NSMutableArray>());
  auto number = groups[1].as<TypedGroup>()->values[0].as<NSNumber>();
  ASSERT_TRUE(number);
  EXPECT_EQ(*number->value.asInteger(), 42);
  auto bytes = groups[2].as<TypedGroup>()->values[0].as<NSData>();
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->data, "\x01\x02");
}

TEST(Unarchiver, DictionariesKeepKeyObjectsApart) {
  // The two keys are equal in text but are written as separate objects.
  auto data =
      newStream()
          .nsDictionary({{[](auto& b) { b.nsString("k"); }, [](auto& b) { b.nsNumber(1); }},
                         {[](auto& b) { b.nsString("k"); }, [](auto& b) { b.nsNumber(2); }}})
          .bytes();
  // share() is called here because the Value is a temporary; the tests that use as() keep the
  // Value in a variable.
  auto dictionary = onlyValue(data).share<NSDictionary>();
  ASSERT_TRUE(dictionary);
  // contents is a sequence of pairs, so both entries survive in written order; a map keyed by text
  // would have merged them.
  ASSERT_EQ(dictionary->contents.size(), 2u);
  EXPECT_EQ(*dictionary->contents[1].second.as<NSNumber>()->value.asInteger(), 2);
}

TEST(Unarchiver, KeepsObjectsOfUnknownClassesWithTheirGroups) {
  // No reader exists for this class, so its groups are kept as they come: the two integers, the
  // inner string, and a reference to number 0, which is the object itself.
  auto builder = newStream().group("@").beginObject({{"IMCustomAttribute", 3}, {"NSObject", 0}});
  builder.group("ii")
      .integer(7)
      .integer(8)
      .nsString("inner")
      .group("@")
      .objectReference(0)
      .endObject();
  auto generic = onlyValue(builder.bytes()).share<GenericArchivedObject>();
  ASSERT_TRUE(generic);
  EXPECT_EQ(generic->archivedClass->name, "IMCustomAttribute");
  EXPECT_EQ(generic->archivedClass->version, 3);
  ASSERT_EQ(generic->contents.size(), 3u);
  EXPECT_EQ(generic->contents[0]->values.size(), 2u);
  EXPECT_EQ(generic->contents[1]->values[0].as<NSString>()->string, "inner");
  // The reference is met while object 0 is still being read, so there is no finished object to
  // hand out yet.
  EXPECT_TRUE(generic->contents[2]->values[0].isNull()) << "an unfinished object reads as null";
}

// A reader's class is the reader's own object, not a copy in the table: class values, references
// to them and the table a failed decoding returns still name each class at its version.
TEST(Unarchiver, ClassValuesKeepTheirNamesAndVersions) {
  // Prints "name/version", or the actual type when the value is no class, so that a mismatch
  // explains itself.
  auto describe = [](const Value& value) {
    auto archivedClass = value.as<CClass>();
    return archivedClass ? archivedClass->name.str() + "/" + std::to_string(archivedClass->version)
                         : "not a class: " + value.typeName();
  };
  constexpr int kNew = 0x84;
  auto builder = newStream();
  builder.nsString("Hi");  // the object 0, its class NSString 1, NSObject 2
  // Four class values follow: a reference to number 1, the class of the string above, and three
  // classes written out. The nil after each of those ends its chain of superclasses.
  builder.group("####").objectReference(1);
  builder.raw({kNew}).sharedString("NSArray").integer(0).nil();
  // The version comes from the archive, not from the reader: 5 must come back although NSSet has a
  // reader of its own.
  builder.raw({kNew}).sharedString("NSSet").integer(5).nil();
  builder.raw({kNew}).sharedString("IMThing").integer(2).nil();
  auto decoded = Unarchiver::open(builder.bytes()).decodeAll();
  const auto& groups = listOf(decoded);
  ASSERT_EQ(groups.size(), 2u);
  auto classes = groups[1].as<TypedGroup>();
  ASSERT_TRUE(classes);
  std::vector<std::string> described;
  for (const auto& value : classes->values) described.push_back(describe(value));
  EXPECT_EQ(described,
            (std::vector<std::string>{"NSString/1", "NSArray/0", "NSSet/5", "IMThing/2"}));

  // NSString at version 0 is refused, which makes decodeAll() return the object table.
  auto failed = newStream()
                    .group("@")
                    .beginObject({{"NSString", 0}, {"NSObject", 0}})
                    .group("+")
                    .unsharedString("x")
                    .endObject()
                    .bytes();
  auto fallback = Unarchiver::open(failed).decodeAll();
  const auto& table = listOf(fallback);
  // The object is entry 0 and its classes are 1 and 2. In each entry the value sits at index 1.
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(describe(listOf(table[1])[1]), "NSString/0");
  EXPECT_EQ(describe(listOf(table[2])[1]), "NSObject/0");
}

TEST(Unarchiver, AGroupKeepsItsEncodingsWhileItsValueAddsManySharedStrings) {
  // The object's body adds a hundred shared strings while the outer group of "@" is open.
  auto builder = newStream().group("@").beginObject({{"IMCustomAttribute", 3}});
  for (int i = 0; i < 100; ++i) builder.group("*").cString("text " + std::to_string(i));
  builder.endObject();
  auto decoded = Unarchiver::open(builder.bytes()).decodeAll();
  auto top = listOf(decoded).front().as<TypedGroup>();
  ASSERT_TRUE(top);
  // A growing string table may move its storage, so the open group must not depend on where its
  // encoding lay when the group began.
  EXPECT_EQ(*top->encodings, std::vector<std::string>{"@"});
  auto generic = top->values.front().as<GenericArchivedObject>();
  ASSERT_TRUE(generic);
  ASSERT_EQ(generic->contents.size(), 100u);
  EXPECT_EQ(*generic->contents[99]->encodings, std::vector<std::string>{"*"});
  EXPECT_EQ(generic->contents[99]->values[0].asBytes()->value, "text 99");
}

TEST(Unarchiver, DecodesArchivesNestedInAttributeValuesUpToALimit) {
  std::string archive = newStream().nsString("innermost").bytes();
  for (int level = 0; level < 20; ++level) {
    // The new archive is built completely from the old one before the assignment replaces it. This
    // order matters, as the lambda holds the archive by reference.
    archive = newStream()
                  .attributedString("x", {{1, 1}}, true,
                                    [&](TypedStreamBuilder& b, std::int64_t) {
                                      b.nsDictionary({{[](auto& k) { k.nsString("data"); },
                                                       [&](auto& v) { v.nsData(archive); }}});
                                    })
                  .bytes();
  }
  // The modes differ in how nested binary data is treated. The outermost string has to decode in
  // each of them, even with 20 archives inside one another.
  for (auto mode : {BinaryDecoding::all, BinaryDecoding::decodable, BinaryDecoding::none}) {
    auto decoded = Unarchiver::open(archive, mode).decodeAll();
    auto group = listOf(decoded).front().as<TypedGroup>();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->values[0].as<NSAttributedString>()->string, "x");
  }
}

TEST(Unarchiver, OpenRaisesOnlyForDataTooShortForAHeader) {
  EXPECT_THROW(Unarchiver::open(""), core::RangeError);
  // Long enough for open() to accept. The missing structure is noticed only by decodeAll(), while
  // reading single groups is refused for property lists as such.
  auto notAnArchive = Unarchiver::open("bplist00 but nothing else");
  EXPECT_THROW(notAnArchive.decodeAll(), core::FormatError);
  EXPECT_THROW(notAnArchive.decodeTypedValues(), core::UnimplementedError);
}

// Takes over the tree: root and the items added to it are freed here, so none of them may be used
// after the call. The length is passed on because the bytes can contain zeros.
std::string toBinary(plist_t root) {
  char* bytes = nullptr;
  std::uint32_t length = 0;
  plist_to_bin(root, &bytes, &length);
  std::string data(bytes, length);
  free(bytes);
  plist_free(root);
  return data;
}

// Searches in order and skips keys that are not text. The pointer leads into the map and is null
// when the key is missing, so the map must outlive it.
const Value* find(const Value::Map& map, std::string_view key) {
  for (const auto& [k, v] : map) {
    if (k.asText() && k.asText()->value == key) return &v;
  }
  return nullptr;
}

TEST(Unarchiver, ReadsBinaryPropertyListsWithTheirShortKeysSpelledOut) {
  auto root = plist_new_dict();
  auto edited = plist_new_dict();
  // A dictionary whose only key is "0" is replaced by its value: "editedContent" becomes the text
  // itself.
  plist_dict_set_item(edited, "0", plist_new_string("first edit"));
  plist_dict_set_item(root, "ec", edited);
  plist_dict_set_item(root, "plain", plist_new_uint(3));
  auto range = plist_new_dict();
  // Exactly "lo" and "le" make a range, which turns into the list [2, 5].
  plist_dict_set_item(range, "lo", plist_new_uint(2));
  plist_dict_set_item(range, "le", plist_new_uint(5));
  plist_dict_set_item(root, "otr", range);
  auto notRange = plist_new_dict();
  plist_dict_set_item(notRange, "lo", plist_new_uint(2));
  plist_dict_set_item(notRange, "le", plist_new_uint(5));
  // The third key stops the same two from being read as a range. The dictionary stays a map, and
  // its "t" is still renamed to "text".
  plist_dict_set_item(notRange, "t", plist_new_string("kept"));
  plist_dict_set_item(root, "other", notRange);
  auto parts = plist_new_dict();
  plist_dict_set_item(parts, "0", plist_new_uint(0));
  plist_dict_set_item(parts, "1", plist_new_uint(1));
  plist_dict_set_item(root, "ep", parts);

  auto decoded = Unarchiver::open(toBinary(root)).decodeAll();
  ASSERT_TRUE(decoded.asMap());
  const auto& map = *decoded.asMap();
  EXPECT_EQ(map.size(), 5u);
  EXPECT_FALSE(find(map, "ec"));
  EXPECT_EQ(find(map, "editedContent")->asText()->value, "first edit");
  EXPECT_EQ(*find(map, "plain")->asInteger(), 3);
  const auto& pair = *find(map, "originalTextRange")->asList();
  EXPECT_EQ(*pair[0].asInteger(), 2);
  EXPECT_EQ(*pair[1].asInteger(), 5);
  const auto& other = *find(map, "other")->asMap();
  EXPECT_EQ(other.size(), 3u);
  EXPECT_EQ(find(other, "text")->asText()->value, "kept");
  EXPECT_EQ(find(map, "editedParts")->asMap()->size(), 2u) << "\"0\" with \"1\" stays a map";
  // "ec" was added first, but its renaming puts it behind "plain", which keeps its name and place.
  EXPECT_EQ(map[0].first.asText()->value, "plain") << "renamed entries move to the end";
}

// Keys past the first few, and keys stored as UTF-16, keep their names.
TEST(Unarchiver, PropertyListDictionariesKeepManyKeysAndKeysBeyondAscii) {
  std::vector<std::pair<std::string, int>> entries;
  // With the two keys below and "t" the dictionary has 15 entries, and the last of the two keys is
  // 15 UTF-16 units long. In a binary property list 15 is the smallest count that no longer fits
  // in the marker byte and is stored as an integer after it.
  for (int i = 0; i < 12; ++i) entries.emplace_back("key" + std::to_string(i), i);
  entries.emplace_back("größe", 100);
  entries.emplace_back("名前の長いキーはここにあります", 101);
  auto root = plist_new_dict();
  for (const auto& [key, number] : entries) {
    plist_dict_set_item(root, key.c_str(), plist_new_uint(number));
  }
  plist_dict_set_item(root, "t", plist_new_string("renamed"));

  auto decoded = Unarchiver::open(toBinary(root)).decodeAll();
  ASSERT_TRUE(decoded.asMap());
  const auto& map = *decoded.asMap();
  EXPECT_EQ(map.size(), entries.size() + 1);
  for (const auto& [key, number] : entries) {
    auto value = find(map, key);
    ASSERT_TRUE(value && value->asInteger()) << key;
    EXPECT_EQ(*value->asInteger(), number) << key;
  }
  EXPECT_EQ(find(map, "text")->asText()->value, "renamed");
}

TEST(Unarchiver, ReadsEveryKindOfPropertyListObject) {
  auto root = plist_new_array();
  plist_array_append_item(root, plist_new_bool(1));
  // Needs 33 bits, so a reader that stops at 32 would return a wrong number.
  plist_array_append_item(root, plist_new_uint(0x123456789));
  plist_array_append_item(root, plist_new_real(-2.5));
  plist_array_append_item(root, plist_new_string("Grüße 👋"));
  // The length is given explicitly because the first byte is zero and would end a C string.
  plist_array_append_item(root, plist_new_data("\x00\xff", 2));
  plist_array_append_item(root, plist_new_uid(7));
  // One second and a half after 2001-01-01.
  plist_array_append_item(root, plist_new_date(1, 500000));
  auto many = plist_new_array();
  // Twenty elements also need a count stored outside the marker byte.
  for (int i = 0; i < 20; ++i) plist_array_append_item(many, plist_new_uint(i));
  plist_array_append_item(root, many);

  auto decoded = Unarchiver::open(toBinary(root)).decodeAll();
  const auto& items = listOf(decoded);
  ASSERT_EQ(items.size(), 8u);
  EXPECT_EQ(*items[0].asBoolean(), true);
  EXPECT_EQ(*items[1].asInteger(), 0x123456789);
  EXPECT_EQ(*items[2].asReal(), -2.5);
  EXPECT_EQ(items[3].asText()->value, "Grüße 👋");
  EXPECT_EQ(items[4].asBytes()->value, std::string("\x00\xff", 2));
  EXPECT_EQ(*items[5].asInteger(), 7);
  // Microseconds since 1970: 2001-01-01 is second 978307200, and 1.5 seconds more give
  // 978307201.5.
  EXPECT_EQ(items[6].asDate()->value.time_since_epoch().count(), 978307201500000);
  ASSERT_EQ(listOf(items[7]).size(), 20u);
  EXPECT_EQ(*listOf(items[7])[19].asInteger(), 19);
}

// Objects 0..n-1 are arrays [i+1, i+1]; the last is an integer: 2^n nodes once expanded.
std::string doublingPropertyList(int arrays) {
  // Offsets take one byte each, so the table must start at 255 or lower. It starts at 8 + 3 *
  // arrays + 2, which allows up to 81 arrays.
  std::string data = "bplist00";
  std::vector<std::uint8_t> offsets;
  for (int i = 0; i < arrays; ++i) {
    offsets.push_back(static_cast<std::uint8_t>(data.size()));
    // 0xA2 is an array of two elements, and both refer to the next object, so each level doubles
    // the expanded size for three bytes.
    data += {static_cast<char>(0xA2), static_cast<char>(i + 1), static_cast<char>(i + 1)};
  }
  offsets.push_back(static_cast<std::uint8_t>(data.size()));
  data += {0x10, 0x07};
  auto offsetTable = data.size();
  for (auto offset : offsets) data.push_back(static_cast<char>(offset));
  std::string trailer(32, '\0');
  // The trailer gives the offset size and the reference size, both 1, then big-endian 8-byte
  // numbers of which only the lowest byte is set: the object count and the position of the offset
  // table. The index of the top object stays 0, the outermost array.
  trailer[6] = 1;
  trailer[7] = 1;
  trailer[15] = static_cast<char>(arrays + 1);
  trailer[31] = static_cast<char>(offsetTable);
  return data + trailer;
}

TEST(Unarchiver, RefusesPropertyListsThatExpandPastTheLimit) {
  // Three levels expand to 2^3 = 8 integers, well within the limit, so sharing an object is not an
  // error in itself.
  auto small = Unarchiver::open(doublingPropertyList(3)).decodeAll();
  EXPECT_EQ(listOf(small).size(), 2u);
  // 203 bytes stand for 2^40 integers, about 1.1 * 10^12. The refusal has to come during the
  // expansion, as the full tree would never fit in memory.
  EXPECT_THROW(Unarchiver::open(doublingPropertyList(40)).decodeAll(), core::FormatError);
}

}  // namespace
}  // namespace lumra::imessage
