#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "imessage/typed_stream/archived_value.h"

namespace lumra::imessage {

// Reads a body stored as a binary property list, folding the archiver's shapes ({"0": x} to x,
// {"lo", "le"} to a pair) and spelling out its short keys. Objects are read straight into
// values, one reference at a time, so every limit below holds before anything past it is built.
class BPlistReader {
 public:
  // Nesting of arrays, sets and dictionaries deeper than this is refused (a list that refers to
  // itself is refused the same way).
  static constexpr int kMaxDepth = 64;
  // A shared object is read once per reference: a few lists referring to each other twice could
  // otherwise expand exponentially. At most this many objects are read...
  static constexpr std::uint64_t kMaxNodes = 100000;
  // ...and their strings and data may add up to this many times the list's own size (plus a
  // small allowance for tiny lists).
  static constexpr std::uint64_t kMaxExpansion = 16;
  static constexpr std::uint64_t kExpansionAllowance = 64 * 1024;

  explicit BPlistReader(std::string data) : _data(std::move(data)) {}

  // Raises core::FormatError when the data is no readable binary property list or breaks a
  // limit.
  Value read() const;

 private:
  std::string _data;
};

}  // namespace lumra::imessage
