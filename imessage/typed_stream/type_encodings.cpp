/*
 * Parses type encodings, compares an actual encoding with an expected one, and gives a lower bound
 * for the size of a value. The struct and array parsers take off one outer layer each; matches and
 * leastSize call them again on the inner encodings, down to kMaxEncodingDepth. Nesting past that
 * limit counts as a mismatch when comparing but raises InvalidTypedStreamError when measuring.
 */
#include "imessage/typed_stream/type_encodings.h"

#include <charconv>
#include <limits>

#include "core/errors.h"
#include "imessage/typed_stream/typed_stream_errors.h"

namespace lumra::imessage {
namespace {

constexpr std::int64_t kSaturated = std::numeric_limits<std::int64_t>::max();

bool isOpening(char c) {
  return c == '(' || c == '[' || c == '{';
}
bool isClosing(char c) {
  return c == ')' || c == ']' || c == '}';
}

// For operands of zero or more: an overflow gives the largest value, so a huge size stays huge
// instead of turning negative.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? kSaturated : sum;
}

std::int64_t saturatingMultiply(std::int64_t a, std::int64_t b) {
  std::int64_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? kSaturated : product;
}

bool matches(std::string_view actual, std::string_view expected, int depth) {
  if (depth > kMaxEncodingDepth) return false;
  if (actual.starts_with('{') && expected.starts_with('{')) {
    auto actualStruct = parseStructEncoding(actual);
    auto expectedStruct = parseStructEncoding(expected);
    // Not symmetric: an actual struct without a name, or named "?", fits any expected name, so
    // {?=ff} matches {P=ff} but {P=ff} does not match {?=ff}.
    if (actualStruct.name && *actualStruct.name != "?" &&
        actualStruct.name != expectedStruct.name) {
      return false;
    }
    const auto& actualFields = actualStruct.fieldTypeEncodings;
    const auto& expectedFields = expectedStruct.fieldTypeEncodings;
    if (actualFields.size() != expectedFields.size()) return false;
    for (std::size_t i = 0; i < actualFields.size(); ++i) {
      if (!matches(actualFields[i], expectedFields[i], depth + 1)) return false;
    }
    return true;
  }
  if (actual.starts_with('[') && expected.starts_with('[')) {
    auto actualArray = parseArrayEncoding(actual);
    auto expectedArray = parseArrayEncoding(expected);
    return actualArray.length == expectedArray.length &&
           matches(actualArray.elementTypeEncoding, expectedArray.elementTypeEncoding, depth + 1);
  }
  return actual == expected;
}

std::int64_t leastSize(std::string_view encoding, int depth) {
  if (depth > kMaxEncodingDepth) {
    throw InvalidTypedStreamError("Type encoding nested too deeply: " + std::string(encoding));
  }
  if (encoding.starts_with('[')) {
    auto array = parseArrayEncoding(encoding);
    auto element = array.elementTypeEncoding;
    // Bytes count 1 each, so the length is already the size; {?=[12c]i} comes to 12 + 1 = 13.
    bool bytes = element == "c" || element == "C";
    auto size =
        bytes ? array.length : saturatingMultiply(array.length, leastSize(element, depth + 1));
    // An empty array still counts 1, so that [1000[0i]] comes to 1000 and not 0.
    return std::max<std::int64_t>(1, size);
  }
  if (encoding.starts_with('{')) {
    std::int64_t size = 0;
    for (auto field : parseStructEncoding(encoding).fieldTypeEncodings) {
      size = saturatingAdd(size, leastSize(field, depth + 1));
    }
    return std::max<std::int64_t>(1, size);
  }
  return 1;
}

}  // namespace

// Returns the index just past the encoding that begins at start: in i{?=[2c]}@ from 1, depth goes
// 1, 2, 1, 0 and the result is 9.
std::size_t endOfEncoding(std::string_view encoding, std::size_t start) {
  if (start >= encoding.size()) {
    throw core::FormatError("Start index " + std::to_string(start) + " not in range(" +
                            std::to_string(encoding.size()) + ")");
  }
  std::size_t depth = 0;
  for (std::size_t i = start; i < encoding.size(); ++i) {
    char c = encoding[i];
    if (isOpening(c)) {
      ++depth;
    } else if (depth == 0) {
      // Tested before the closing brackets, so --depth runs only from 1 or more and cannot wrap.
      return i + 1;
    } else if (isClosing(c) && --depth == 0) {
      return i + 1;
    }
  }
  throw core::FormatError("Incomplete encoding");
}

StructEncoding parseStructEncoding(std::string_view encoding) {
  if (!encoding.starts_with('{')) {
    throw core::FormatError("Missing opening brace in struct type encoding " +
                            std::string(encoding));
  }
  if (encoding.size() < 2 || !encoding.ends_with('}')) {
    throw core::FormatError("Missing closing brace in struct type encoding " +
                            std::string(encoding));
  }
  auto inner = encoding.substr(1, encoding.size() - 2);
  // The first equals sign ends the name, and later ones stay with the fields: {A={B=i}f} has the
  // name A and leaves {B=i}f to split.
  auto equals = inner.find('=');
  if (equals == std::string_view::npos) return {std::nullopt, splitEncodings(inner)};
  return {inner.substr(0, equals), splitEncodings(inner.substr(equals + 1))};
}

ArrayEncoding parseArrayEncoding(std::string_view encoding) {
  if (!encoding.starts_with('[')) {
    throw core::FormatError("Missing opening bracket in array type encoding " +
                            std::string(encoding));
  }
  if (encoding.size() < 2 || !encoding.ends_with(']')) {
    throw core::FormatError("Missing closing bracket in array type encoding " +
                            std::string(encoding));
  }
  auto inner = encoding.substr(1, encoding.size() - 2);
  ArrayEncoding array;
  auto [end, error] = std::from_chars(inner.data(), inner.data() + inner.size(), array.length);
  // from_chars would take a minus sign, so the first character has to be a digit, which keeps the
  // length from being negative. A length beyond 64 bits sets error.
  if (inner.empty() || inner.front() < '0' || inner.front() > '9' || error != std::errc()) {
    throw core::FormatError("Invalid array length in type encoding " + std::string(encoding));
  }
  // end is the first character past the digits: [12{?=ff}] gives 12 and {?=ff}.
  array.elementTypeEncoding = inner.substr(static_cast<std::size_t>(end - inner.data()));
  return array;
}

std::string buildArrayEncoding(std::int64_t length) {
  if (length < 0) {
    throw core::FormatError("Array length cannot be negative: " + std::to_string(length));
  }
  return "[" + std::to_string(length) + "c]";
}

bool encodingMatchesExpected(std::string_view actual, std::string_view expected) {
  // The usual one-character encodings need no parsing, nor a call to compare them.
  if (actual.size() == 1 && actual[0] != '{' && actual[0] != '[') {
    return expected.size() == 1 && actual[0] == expected[0];
  }
  if (!actual.starts_with('{') && !actual.starts_with('[')) return actual == expected;
  // When expected opens with the same bracket both are parsed, so malformed text may throw
  // core::FormatError rather than return false.
  return matches(actual, expected, 0);
}

bool allEncodingsMatchExpected(std::span<const std::string_view> actual,
                               std::span<const std::string_view> expected) {
  if (actual.size() != expected.size()) return false;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (!encodingMatchesExpected(actual[i], expected[i])) return false;
  }
  return true;
}

std::int64_t leastValueSize(std::string_view encoding) {
  // The outermost encoding is depth 0, so kMaxEncodingDepth further levels may lie inside it.
  return leastSize(encoding, 0);
}

}  // namespace lumra::imessage
