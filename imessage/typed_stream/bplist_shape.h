#pragma once

#include <cstdint>
#include <string_view>

namespace lumra::imessage {

// The most objects a property list may expand to. The parser builds one node per reference, so
// a few shared arrays referring to each other could otherwise expand exponentially.
inline constexpr std::uint64_t kMaxBPlistNodes = 100000;

// Raises core::FormatError for a binary property list with reference cycles or one that would
// expand past kMaxBPlistNodes. Data whose layout cannot be followed is left to the parser.
void checkBPlistShape(std::string_view data);

}  // namespace lumra::imessage
