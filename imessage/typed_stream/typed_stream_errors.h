#pragma once

#include "core/errors.h"

namespace lumra::imessage {

// A typedstream whose bytes break the format (bad header, bad head byte, nil where a value is
// required, an encoding the reader cannot read).
class InvalidTypedStreamError : public core::FormatError {
 public:
  using core::FormatError::FormatError;
};

// The message of the range error raised when the data ends before a read.
inline constexpr const char* kOutOfBoundsMessage = "Attempt to access memory outside buffer bounds";

}  // namespace lumra::imessage
