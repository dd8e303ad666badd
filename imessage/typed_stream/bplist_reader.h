#pragma once

#include <string>

#include "imessage/typed_stream/archived_value.h"
#include "imessage/typed_stream/bplist_shape.h"

namespace lumra::imessage {

// Reads a body stored as a binary property list, folding the archiver's shapes ({"0": x} to x,
// {"lo", "le"} to a pair) and spelling out its short keys.
class BPlistReader {
 public:
  // Property lists nested deeper than this are refused.
  static constexpr int kMaxDepth = static_cast<int>(kMaxBPlistDepth);

  explicit BPlistReader(std::string data) : _data(std::move(data)) {}

  // Raises core::FormatError when the data is no readable binary property list.
  Value read() const;

 private:
  std::string _data;
};

}  // namespace lumra::imessage
