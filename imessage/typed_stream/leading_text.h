#pragma once

#include <optional>
#include <string>

namespace lumra::imessage {

// The text of the attributed string that a message body usually is: a first group of one
// object of NSAttributedString or NSMutableAttributedString, whose first value is a string.
// Read without building the body's objects or reading its attribute runs, which every decoding
// of such a body takes its text from. None for any other body (or one that is malformed before
// the text ends): it is decoded in full instead.
std::optional<std::string> leadingAttributedText(std::string body);

}  // namespace lumra::imessage
