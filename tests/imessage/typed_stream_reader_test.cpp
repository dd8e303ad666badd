/*
 * Feeds hand-built byte strings to TypedStreamReader and compares the events that come out,
 * written as text. TypedStreamBuilder produces the bytes, describe turns one event into a word
 * with its payload, and trace drains a reader into a single line that ends in the error, if one
 * was raised. Most tests are tables of bytes and expected lines, so a change in the order, number
 * or payload of events shows up as a text difference. The tests on stopping and stepping drive
 * moveNext() and step() directly, since they check the state of the reader after an error.
 */
#include "imessage/typed_stream/typed_stream_reader.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "imessage/typed_stream/typed_stream_errors.h"
#include "testing/typedstream_builder/typed_stream_builder.h"

namespace lumra::imessage {
namespace {

using testing::TypedStreamBuilder;
using Order = TypedStreamBuilder::ByteOrder;

// Keeps a nil string, printed as "null", apart from an empty one, which prints as nothing.
std::string optionalText(const std::optional<std::string_view>& bytes) {
  return bytes ? std::string(*bytes) : "null";
}

// Events share their payload fields: number holds an integer, an array length, a class version or
// a reference number, and bytes holds strings, names and raw arrays. The kind decides which field
// may be read, so a new kind with a payload needs its own case here or its value goes unchecked.
std::string describe(const TypedStreamEvent& event) {
  using enum TypedStreamEventKind;
  std::string name(typeName(event));
  switch (event.kind) {
    case beginTypedValues: {
      std::string encodings;
      for (auto encoding : event.encodings)
        encodings += (encodings.empty() ? "" : ",") + std::string(encoding);
      return name + "[" + encodings + "]";
    }
    case integer:
    case beginArray:
      return name + "(" + std::to_string(event.number) + ")";
    case real: {
      char printed[32];
      // %g drops trailing zeros, so 7.0 prints as "7" and 1.5 as "1.5".
      std::snprintf(printed, sizeof printed, "%g", event.real);
      return name + "(" + printed + ")";
    }
    case byteString:
    case cString:
    case atom:
    case selector:
    case beginStruct:
      return name + "(" + optionalText(event.bytes) + ")";
    case byteArray:
      // Only the size is printed: three raw bytes give "ByteArray(3)", whatever they contain.
      return name + "(" + std::to_string(event.bytes->size()) + ")";
    case singleClass:
      return name + "(" + std::string(*event.bytes) + "," + std::to_string(event.number) + ")";
    case objectReference:
      // The first 20 characters are "ObjectReferenceType.", so "ObjectReferenceType.object" is cut
      // to "object".
      return name + "(" + toString(event.referenceType).substr(20) + "," +
             std::to_string(event.number) + ")";
    default:
      return name;
  }
}

// Every event of the stream, then "! " and the printed error when one ends it.
std::string trace(const std::string& data) {
  std::string out;
  auto append = [&](const std::string& item) { out += (out.empty() ? "" : " ") + item; };
  try {
    // The reader is built inside the try, so an error from its constructor is traced like one from
    // moveNext().
    TypedStreamReader reader(data);
    while (reader.moveNext()) append(describe(*reader.current()));
    // Once moveNext() has returned false there must be no current event left over.
    EXPECT_FALSE(reader.current());
  } catch (const core::RangeError& error) {
    append(std::string("! RangeError: ") + error.what());
  } catch (const InvalidTypedStreamError& error) {
    append(std::string("! InvalidTypedStreamError: ") + error.what());
  } catch (const std::exception& error) {
    // The general handler comes last; placed earlier it would catch the two specific errors and
    // print them without their type.
    append(std::string("! Error: ") + error.what());
  }
  return out;
}

// Starts a stream whose header is already written, unlike withoutHeader(), so that a case lists
// only what follows it.
TypedStreamBuilder body(Order order = Order::littleEndian) {
  return TypedStreamBuilder(order);
}

TEST(TypedStreamReader, ReadsHeaderInEitherByteOrder) {
  struct Case {
    std::string data;
    std::string_view byteOrder;
  };
  // The bytes are the streamer version 4, the length 11, the signature and the system version. The
  // signature alone tells the byte order: "streamtyped" is little-endian and "typedstream"
  // big-endian. 0x81 introduces a two-byte integer, so e8 03 and 03 e8 both read as 1000. The
  // explicit length is 1 + 1 + 11 + 1 + 2 = 16.
  const Case cases[] = {
      {std::string("\x04\x0bstreamtyped\x81\xe8\x03", 16), "LE"},
      {std::string("\x04\x0btypedstream\x81\x03\xe8", 16), "BE"},
  };
  for (const auto& c : cases) {
    TypedStreamReader reader(c.data);
    EXPECT_EQ(reader.streamerVersion(), 4);
    EXPECT_EQ(reader.byteOrder(), c.byteOrder);
    EXPECT_EQ(reader.systemVersion(), 1000);
    EXPECT_FALSE(reader.moveNext()) << "a header alone holds no events";
  }
}

TEST(TypedStreamReader, RejectsBadHeaders) {
  auto headerless = [] { return TypedStreamBuilder::withoutHeader(); };
  struct Case {
    std::string data;
    std::string expected;
  };
  // The checks run in reading order: version, length of the signature, then its text. A property
  // list fails at the first step, because its "b" is read as version 98. The last case stores the
  // version as a two-byte integer, which cannot be read before the signature has told the byte
  // order.
  const Case cases[] = {
      {"", "! RangeError: Attempt to access memory outside buffer bounds"},
      {headerless().raw({4, 11}).raw("stream").bytes(),
       "! RangeError: Attempt to access memory outside buffer bounds"},
      {headerless().raw({3, 11}).raw("typedstream").raw({0}).bytes(),
       "! InvalidTypedStreamError: Old NeXTSTEP streamer version (3) not supported (yet?)"},
      {"bplist00\xd1\x01\x02", "! InvalidTypedStreamError: Invalid streamer version: 98"},
      {headerless().raw({4, 10}).raw("typedstrea").bytes(),
       "! InvalidTypedStreamError: The signature string must be exactly 11 bytes long, not 10"},
      {headerless().raw({4, 11}).raw("typedstreaX").raw({0}).bytes(),
       "! InvalidTypedStreamError: Invalid signature: typedstreaX"},
      {headerless().raw({0x81, 4, 0, 11}).raw("typedstream").bytes(),
       "! Error: Byte order is not known before the signature"},
  };
  for (const auto& c : cases) EXPECT_EQ(trace(c.data), c.expected);
}

// References are numbered from 0 at the byte 0x92. In the class chains A, B and C take the numbers
// 0, 1 and 2, so the final 0x93 points to B. An encoding of "*" likewise turns -110, the same byte
// as 0x92, into a reference to number 0. A shared string whose number is not in the table gives a
// null value, not an error.
TEST(TypedStreamReader, ProducesEventsForEveryEncoding) {
  struct Case {
    std::string name;
    std::string data;
    std::string expected;
  };
  // The encoding decides how a one-byte integer is read: 0xff is -1 for "i" and 255 for "I", and
  // 0x92 is -110. A real may be stored as an integer, hence Real(7). "!" gives Null without taking
  // a byte from the data. Arrays of chars arrive as one ByteArray, whereas other arrays list their
  // elements between BeginArray and EndArray. In "{foo}" the field f is read and the first o then
  // fails.
  const Case cases[] = {
      {"shared encoding reused", body().group("@").nil().group("@").nil().bytes(),
       "BeginTypedValues[@] Null EndTypedValues BeginTypedValues[@] Null EndTypedValues"},
      {"integer heads",
       body()
           .group("iIiiIs")
           .raw({0xff, 0xff, 0x92})
           .integer(-300)
           .integer(70000)
           .integer(-2)
           .bytes(),
       "BeginTypedValues[i,I,i,i,I,s] Integer(-1) Integer(255) Integer(-110) Integer(-300) "
       "Integer(70000) Integer(-2) EndTypedValues"},
      {"raw chars", body().group("Cc").raw({0xff, 0xff}).bytes(),
       "BeginTypedValues[C,c] Integer(255) Integer(-1) EndTypedValues"},
      {"reals little-endian", body().group("fdd").real(1.5, false).real(-2.25).integer(7).bytes(),
       "BeginTypedValues[f,d,d] Real(1.5) Real(-2.25) Real(7) EndTypedValues"},
      {"reals big-endian", body(Order::bigEndian).group("fd").real(1.5, false).real(-2.25).bytes(),
       "BeginTypedValues[f,d] Real(1.5) Real(-2.25) EndTypedValues"},
      {"strings",
       body()
           .group("++*%:")
           .unsharedString("Hi")
           .nil()
           .cString("x")
           .sharedString("a")
           .nil()
           .bytes(),
       "BeginTypedValues[+,+,*,%,:] ByteString(Hi) Null CString(x) Atom(a) Selector(null) "
       "EndTypedValues"},
      {"shared string outside the table", body().group("%*").raw({0x7f}).integer(-110).bytes(),
       "BeginTypedValues[%,*] Atom(null) ObjectReference(cString,0) EndTypedValues"},
      {"class chains",
       body()
           .group("##")
           .raw({0x84})
           .sharedString("A")
           .integer(0)
           .raw({0x84})
           .sharedString("B")
           .integer(3)
           .nil()
           .raw({0x84})
           .sharedString("C")
           .integer(1)
           .raw({0x93})
           .bytes(),
       "BeginTypedValues[#,#] SingleClass(A,0) SingleClass(B,3) Null SingleClass(C,1) "
       "ObjectReference(classRef,1) EndTypedValues"},
      {"object", body().nsString("Hi").bytes(),
       "BeginTypedValues[@] BeginObject SingleClass(NSString,1) SingleClass(NSObject,0) Null "
       "BeginTypedValues[+] ByteString(Hi) EndTypedValues EndObject EndTypedValues"},
      {"object reference and nil", body().group("@@!").objectReference(0).nil().bytes(),
       "BeginTypedValues[@,@,!] ObjectReference(object,0) Null Null EndTypedValues"},
      {"arrays", body().group("[0c][3C][2i]").raw("abc").integer(1).integer(2).bytes(),
       "BeginTypedValues[[0c],[3C],[2i]] ByteArray(0) ByteArray(3) BeginArray(2) Integer(1) "
       "Integer(2) EndArray EndTypedValues"},
      {"structs",
       body().group("{?=ii}{_NSRange=QQ}").integer(1).integer(2).integer(3).integer(4).bytes(),
       "BeginTypedValues[{?=ii},{_NSRange=QQ}] BeginStruct(?) Integer(1) Integer(2) EndStruct "
       "BeginStruct(_NSRange) Integer(3) Integer(4) EndStruct EndTypedValues"},
      {"unnamed struct", body().group("{foo}").real(1, false).bytes(),
       "BeginTypedValues[{foo}] BeginStruct(null) Real(1) ! InvalidTypedStreamError: Don't know "
       "how to read a value with type encoding o"},
      {"unknown encoding", body().group("v").bytes(),
       "BeginTypedValues[v] ! InvalidTypedStreamError: Don't know how to read a value with type "
       "encoding v"},
  };
  for (const auto& c : cases) EXPECT_EQ(trace(c.data), c.expected) << c.name;
}

TEST(TypedStreamReader, RaisesTheErrorOfEachMalformedConstruct) {
  struct Case {
    std::string name;
    std::string data;
    std::string expected;
  };
  // Head tags are printed as signed and unsigned byte: 0x83 is 131 - 256 = -125. The events before
  // the fault are still delivered, so each expected line shows exactly how far the reader got. In
  // the string case 40 bytes are announced and 3 exist: the reader hands out "cut", closes the
  // group and raises the range error only when it looks for what follows.
  const Case cases[] = {
      {"64-bit head", body().group("q").raw({0x83}).bytes(),
       "BeginTypedValues[q] ! InvalidTypedStreamError: Invalid head tag in this context: -125 "
       "(131)"},
      {"reserved head", body().group("i").raw({0x87}).bytes(),
       "BeginTypedValues[i] ! InvalidTypedStreamError: Invalid head tag in this context: -121 "
       "(135)"},
      {"nil encoding", body().nil().bytes(),
       "! InvalidTypedStreamError: Encountered nil type encoding string"},
      {"nil literal shared string", body().raw({0x84, 0x85}).bytes(),
       "! InvalidTypedStreamError: Literal shared string cannot contain a nil unshared string"},
      {"nil C string", body().group("*").raw({0x84, 0x85}).bytes(),
       "BeginTypedValues[*] ! InvalidTypedStreamError: Literal C string cannot be nil"},
      {"class name outside the table", body().group("#").raw({0x84, 0x7f}).bytes(),
       "BeginTypedValues[#] ! InvalidTypedStreamError: Class name cannot be nil"},
      {"value missing", body().group("i").bytes(),
       "BeginTypedValues[i] ! RangeError: Attempt to access memory outside buffer bounds"},
      {"string value longer than the data",
       body().group("@").beginObject({{"Foo", 0}}).group("+").integer(40).raw("cut").bytes(),
       "BeginTypedValues[@] BeginObject SingleClass(Foo,0) Null BeginTypedValues[+] "
       "ByteString(cut) EndTypedValues ! RangeError: Attempt to access memory outside buffer "
       "bounds"},
      {"object not ended",
       body().group("@").beginObject({{"Foo", 0}}).group("i").integer(1).bytes(),
       "BeginTypedValues[@] BeginObject SingleClass(Foo,0) Null BeginTypedValues[i] Integer(1) "
       "EndTypedValues ! RangeError: Attempt to access memory outside buffer bounds"},
  };
  for (const auto& c : cases) EXPECT_EQ(trace(c.data), c.expected) << c.name;
}

TEST(TypedStreamReader, StopsAfterAnError) {
  TypedStreamReader reader(body().group("v").bytes());
  ASSERT_TRUE(reader.moveNext());
  // The first event was the start of the group; the unknown encoding "v" is met only when its
  // value is read.
  EXPECT_THROW(reader.moveNext(), InvalidTypedStreamError);
  // After raising, the reader counts as finished: it returns false instead of raising again or
  // resuming in the middle of a value.
  EXPECT_FALSE(reader.moveNext());
  EXPECT_FALSE(reader.current());
}

TEST(TypedStreamReader, StepEndsOnBytesThatBeginNoGroupWithoutRaising) {
  using Step = TypedStreamReader::Step;
  // Each body holds one complete group, then bytes that cannot start another. 0x86 is 134 - 256 =
  // -122, and 0x7f names a shared string that is not in the table, which reads as nil.
  const std::pair<std::string, std::string> cases[] = {
      // Real bodies end in stray end-of-object tags.
      {body().group("i").integer(1).raw({0x86, 0x86}).bytes(),
       "Invalid head tag in this context: -122 (134)"},
      {body().group("i").integer(1).nil().bytes(), "Encountered nil type encoding string"},
      {body().group("i").integer(1).raw({0x7f}).bytes(), "Encountered nil type encoding string"},
  };
  for (const auto& [data, error] : cases) {
    TypedStreamReader reader(data);
    std::vector<Step> steps;
    // The loop has no condition of its own; it ends at the first step that is not an event.
    for (auto step = reader.step(); ; step = reader.step()) {
      steps.push_back(step);
      if (step != Step::event) break;
    }
    // The group of one integer gives three events: its start, the value and its end.
    EXPECT_EQ(steps, (std::vector<Step>{Step::event, Step::event, Step::event, Step::badGroupStart}));
    EXPECT_EQ(reader.groupStartError(), error);
    // The bad start is reported once, and then the stream is over.
    EXPECT_EQ(reader.step(), Step::end);

    // The first reader is used up, so a second one shows that moveNext() raises on the same bytes
    // where step() only reports.
    TypedStreamReader raising(data);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(raising.moveNext());
    EXPECT_THROW(raising.moveNext(), InvalidTypedStreamError);
  }
}

// Hostile bodies end in an error before any large allocation or long loop.
TEST(TypedStreamReader, BoundsHostileCountsLengthsAndNesting) {
  const std::string outOfBounds = "! RangeError: Attempt to access memory outside buffer bounds";
  auto deepObjects = body();
  // Opens 100 objects inside each other and closes none; the limit of 64 levels is reached first.
  for (int i = 0; i < 100; ++i) deepObjects.group("@").beginObject({{"Foo", 0}});
  std::string deepStruct = "{a=i}";
  // Wraps the innermost struct 100 times, so the nesting sits in the encoding string and needs no
  // data at all.
  for (int i = 0; i < 100; ++i) deepStruct = "{a=" + deepStruct + "}";

  // No BeginArray appears in the expected line: the length is checked against the remaining data
  // before the array is announced.
  EXPECT_EQ(trace(body().group("[1000000i]").bytes()),
            "BeginTypedValues[[1000000i]] " + outOfBounds);
  // "!" takes no bytes, so only counting each element as at least 1 stops a loop of four billion
  // nulls.
  EXPECT_EQ(trace(body().group("[4294967295!]").bytes()),
            "BeginTypedValues[[4294967295!]] " + outOfBounds);
  // The lengths multiply to 100^4 = 100,000,000, although each one alone looks harmless.
  EXPECT_EQ(trace(body().group("[100[100[100[100!]]]]").bytes()),
            "BeginTypedValues[[100[100[100[100!]]]]] " + outOfBounds);
  // 0x84 starts a literal string and 0x82 a four-byte length, here ff ff ff ff, with no text
  // behind it.
  EXPECT_EQ(trace(body().group("%").raw({0x84, 0x82, 0xff, 0xff, 0xff, 0xff}).bytes()),
            "BeginTypedValues[%] " + outOfBounds);
  EXPECT_EQ(trace(body().group("[4294967295c]").bytes()),
            "BeginTypedValues[[4294967295c]] " + outOfBounds);
  // Only the end is compared, because the events down to the limit come first.
  EXPECT_TRUE(
      trace(deepObjects.bytes())
          .ends_with("! InvalidTypedStreamError: Typedstream nested deeper than 64 levels"));
  EXPECT_TRUE(
      trace(body().group(deepStruct).bytes())
          .ends_with("! InvalidTypedStreamError: Typedstream nested deeper than 64 levels"));
}

}  // namespace
}  // namespace lumra::imessage
