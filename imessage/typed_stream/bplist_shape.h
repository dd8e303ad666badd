#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lumra::imessage {

// The most objects a property list may expand to. The parser builds one node per reference, so
// a few shared arrays referring to each other could otherwise expand exponentially.
inline constexpr std::uint64_t kMaxBPlistNodes = 100000;

// The deepest nesting of arrays, sets and dictionaries; the parser recurses once per level.
inline constexpr std::size_t kMaxBPlistDepth = 64;

// Strings and data are copied once per reference too: the expanded bytes may be at most this
// many times the property list's own size (plus a small allowance for tiny lists).
inline constexpr std::uint64_t kMaxBPlistExpansion = 16;
inline constexpr std::uint64_t kBPlistExpansionAllowance = 64 * 1024;

// Raises core::FormatError for a binary property list with reference cycles, nesting deeper than
// kMaxBPlistDepth, or one that would expand past kMaxBPlistNodes or its byte allowance. Objects
// whose layout cannot be followed are left to the parser.
void checkBPlistShape(std::string_view data);

}  // namespace lumra::imessage
