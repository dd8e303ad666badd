#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/errors.h"

namespace lumra::core {

// Ends a coroutine whose owner was destroyed while it awaited: `alive` is the owner's token,
// taken before the await. StateError "<owner> was destroyed".
inline void requireAlive(const std::weak_ptr<const void>& alive, std::string_view owner) {
  if (alive.expired()) throw StateError(std::string(owner) + " was destroyed");
}

}  // namespace lumra::core
