#pragma once

#include <functional>

namespace lumra::testing {

// Handles events until `done()`; throws when that does not come within a minute, naming `what`
// was awaited.
void waitFor(const std::function<bool()>& done, const char* what = "the screen");

}  // namespace lumra::testing
