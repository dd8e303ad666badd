#pragma once

#include <functional>

namespace lumra::testing {

// Handles events until `done()`; throws when that does not come within a minute.
void waitFor(const std::function<bool()>& done);

}  // namespace lumra::testing
