#pragma once

#include <QStringList>

namespace lumra::core {

// The frames of a call stack as text, innermost first.
struct StackTrace {
  QStringList frames;

  // The stack of the caller, with symbol names where the binary exports them.
  static StackTrace current();

  bool operator==(const StackTrace&) const = default;
};

}  // namespace lumra::core
