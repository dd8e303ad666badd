#pragma once

#include "core/l10n/message_lookup.h"

namespace lumra::telegram {

// The engine's English catalogue: the app's 205 messages with the same texts, plus the ten
// that only the engine shows (gifts, checklists, paid messages, group calls).
class MessageLookup final : public core::MessageLookup {
 public:
  MessageLookup();
};

}  // namespace lumra::telegram
