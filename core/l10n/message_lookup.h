#pragma once

#include "core/l10n/message_table.h"

namespace lumra::core {

// The application's English catalogue: 173 fixed texts and 32 message functions. Registered
// first for "en", it answers the Telegram engine's look-ups of the same names too.
class MessageLookup : public MessageTable {
 public:
  MessageLookup();
};

}  // namespace lumra::core
