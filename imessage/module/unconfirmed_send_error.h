#pragma once

#include "core/errors.h"

namespace lumra::imessage {

// Messages was handed the text, and may have sent it, but `chat.db` has not shown it within the
// confirmation wait. Not a failure: a send again first looks whether the text went.
class UnconfirmedSendError : public core::TimeoutError {
 public:
  static constexpr char kMessage[] = "Could not confirm that the message was sent";
  UnconfirmedSendError() : core::TimeoutError(kMessage) {}
};

}  // namespace lumra::imessage
