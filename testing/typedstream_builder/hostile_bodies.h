#pragma once

#include <string>
#include <vector>

namespace lumra::testing {

// A body made to cost its decoder far more than its size: one large shared string, or one
// object holding it, then many one- or few-byte references to it.
struct HostileBody {
  const char* name;
  std::string bytes;
  // The text of the attributed strings it holds, if any.
  std::string text;
};

// One 20 KB shared string referred to thousands of times as an atom, a selector, a C string's
// contents, a C string, a class name; one string object referred to by thousands of attributed
// strings. Each is some 40 KB.
std::vector<HostileBody> largeStringReferredToOverAndOver();

}  // namespace lumra::testing
