#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumra::imessage {

// Type encodings are byte strings taken one character per byte ("i", "@", "{_NSRange=QQ}", "[4c]").
// The views returned below point into the encoding they were parsed from.

struct StructEncoding {
  std::optional<std::string_view> name;
  std::vector<std::string_view> fieldTypeEncodings;
};

struct ArrayEncoding {
  std::int64_t length = 0;
  std::string_view elementTypeEncoding;
};

// Deepest bracket nesting that the recursive helpers below follow; deeper encodings fail.
inline constexpr int kMaxEncodingDepth = 32;

// Index just past the single encoding that starts at `start`.
std::size_t endOfEncoding(std::string_view encoding, std::size_t start);

// "iI" -> {"i", "I"}; "{_NSRange=QQ}@" -> {"{_NSRange=QQ}", "@"}. The list may be kept in
// the caller's memory.
template <typename Allocator = std::allocator<std::string_view>>
std::vector<std::string_view, Allocator> splitEncodings(std::string_view encoding,
                                                        const Allocator& allocator = {}) {
  std::vector<std::string_view, Allocator> encodings(allocator);
  encodings.reserve(encoding.size());  // at most one per character
  std::size_t start = 0;
  while (start < encoding.size()) {
    auto end = endOfEncoding(encoding, start);
    encodings.push_back(encoding.substr(start, end - start));
    start = end;
  }
  return encodings;
}

StructEncoding parseStructEncoding(std::string_view encoding);
ArrayEncoding parseArrayEncoding(std::string_view encoding);

// "[" + length + "c]", the encoding of a byte array of that length.
std::string buildArrayEncoding(std::int64_t length);

// Whether a group's encoding from the stream stands for the expected one: struct names may be
// absent or "?", arrays compare length and element encoding, everything else compares as text.
bool encodingMatchesExpected(std::string_view actual, std::string_view expected);
bool allEncodingsMatchExpected(std::span<const std::string_view> actual,
                               std::span<const std::string_view> expected);

// The fewest bytes a value of `encoding` occupies, counting at least one for every value (so
// values of no bytes, such as "!", cannot be repeated without bound). Saturates at INT64_MAX.
std::int64_t leastValueSize(std::string_view encoding);

}  // namespace lumra::imessage
