/*
 * Checks the functions that take type encoding strings apart: splitting a run of encodings,
 * parsing structs and arrays, matching an actual encoding against an expected one and computing
 * the least size of a value. Each test walks a table or a few literals, and the failure cases
 * compare the full message of the FormatError.
 */
#include "imessage/typed_stream/type_encodings.h"

#include <gtest/gtest.h>

#include "core/errors.h"

namespace lumra::imessage {
namespace {

using Encodings = std::vector<std::string_view>;

TEST(TypeEncodings, SplitsIntoSingleEncodings) {
  struct Case {
    std::string_view encoding;
    Encodings expected;
  };
  // Brackets keep their contents together at any depth shown here, while a closing bracket with no
  // opener comes out as an encoding of its own. Empty input gives an empty list.
  const Case cases[] = {
      {"iI", {"i", "I"}},
      {"{_NSRange=QQ}@", {"{_NSRange=QQ}", "@"}},
      {"[4{a=[2i]}]c", {"[4{a=[2i]}]", "c"}},
      {"(ic)]", {"(ic)", "]"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitEncodings(c.encoding), c.expected) << c.encoding;
}

TEST(TypeEncodings, ParsesStructsAndArrays) {
  auto named = parseStructEncoding("{_NSRange=QQ}");
  EXPECT_EQ(named.name, "_NSRange");
  EXPECT_EQ(named.fieldTypeEncodings, (Encodings{"Q", "Q"}));
  // Without "=" there is no name, so the letters are read as three fields: f, o and o.
  auto unnamed = parseStructEncoding("{foo}");
  EXPECT_FALSE(unnamed.name);
  EXPECT_EQ(unnamed.fieldTypeEncodings, (Encodings{"f", "o", "o"}));

  auto array = parseArrayEncoding("[12{?=ii}]");
  EXPECT_EQ(array.length, 12);
  EXPECT_EQ(array.elementTypeEncoding, "{?=ii}");
  // The element type defaults to "c".
  EXPECT_EQ(buildArrayEncoding(5), "[5c]");
}

TEST(TypeEncodings, MalformedEncodingsRaiseFormatErrors) {
  struct Case {
    std::function<void()> call;
    std::string message;
  };
  // A start index equal to the length is already out of range: "ii" allows 0 and 1. Twenty nines
  // do not fit in 64 bits and give the same error as a missing length.
  const Case cases[] = {
      {[] { endOfEncoding("ii", 2); }, "Start index 2 not in range(2)"},
      {[] { splitEncodings("{a=i"); }, "Incomplete encoding"},
      {[] { parseStructEncoding("a=i}"); }, "Missing opening brace in struct type encoding a=i}"},
      {[] { parseStructEncoding("{a=i"); }, "Missing closing brace in struct type encoding {a=i"},
      {[] { parseArrayEncoding("4c]"); }, "Missing opening bracket in array type encoding 4c]"},
      {[] { parseArrayEncoding("[4c"); }, "Missing closing bracket in array type encoding [4c"},
      {[] { parseArrayEncoding("[c]"); }, "Invalid array length in type encoding [c]"},
      {[] { parseArrayEncoding("[99999999999999999999c]"); },
       "Invalid array length in type encoding [99999999999999999999c]"},
      {[] { buildArrayEncoding(-1); }, "Array length cannot be negative: -1"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      // ADD_FAILURE does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const core::FormatError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(TypeEncodings, MatchesStructNamesLooselyAndArraysByShape) {
  struct Case {
    std::string_view actual;
    std::string_view expected;
    bool matches;
  };
  // A struct named "?" matches another name, also inside arrays and nested structs, but two real
  // names must agree. Field count and array length have to be equal in either case.
  const Case cases[] = {
      {"i", "i", true},
      {"i", "I", false},
      {"{?=ii}", "{_NSRange=ii}", true},
      {"{_NSRange=ii}", "{_NSRange=ii}", true},
      {"{other=ii}", "{_NSRange=ii}", false},
      {"{?=ii}", "{?=iii}", false},
      {"{?=[2{?=i}]}", "{x=[2{y=i}]}", true},
      {"[4c]", "[4c]", true},
      {"[4c]", "[5c]", false},
      {"[4{?=i}]", "[4{pt=i}]", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encodingMatchesExpected(c.actual, c.expected), c.matches)
        << c.actual << " vs " << c.expected;
  }
}

TEST(TypeEncodings, LeastValueSizeCountsEveryValueAndSaturates) {
  EXPECT_EQ(leastValueSize("i"), 1);
  EXPECT_EQ(leastValueSize("!"), 1);
  EXPECT_EQ(leastValueSize("[0c]"), 1);
  EXPECT_EQ(leastValueSize("[16c]"), 16);
  // Two integers count 1 each and the three chars 3, which makes 5. Even "!" and an empty array
  // count 1.
  EXPECT_EQ(leastValueSize("{?=ii[3c]}"), 5);
  // Seven factors of 1000 give 10^21, past the 64-bit maximum of about 9.2 * 10^18, so the result
  // sticks at INT64_MAX instead of wrapping.
  EXPECT_EQ(leastValueSize("[1000[1000[1000[1000[1000[1000[1000!]]]]]]]"), INT64_MAX);
  std::string deep;
  // Forty nested arrays of length 1 have a tiny size, so the error comes from the depth alone.
  for (int i = 0; i < 40; ++i) deep += "[1";
  deep += "i" + std::string(40, ']');
  EXPECT_THROW(leastValueSize(deep), core::FormatError);
}

}  // namespace
}  // namespace lumra::imessage
