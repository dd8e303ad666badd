#pragma once

#include <chrono>
#include <functional>

namespace lumra::testing {

// Handles events until `done()`; throws when that does not come within `limit`, naming `what`
// was awaited.
void waitFor(const std::function<bool()>& done, const char* what = "the screen",
             std::chrono::milliseconds limit = std::chrono::minutes(1));

}  // namespace lumra::testing
