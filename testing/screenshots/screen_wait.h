#pragma once

#include <QWidget>
#include <functional>

namespace lumra::testing {

// Handles events until `done()`; throws when that does not come within a minute.
void waitFor(const std::function<bool()>& done);

// The first descendant of `parent` that is a T; by its C++ type, since not every view declares
// itself to Qt's meta-object system (findChild would take any widget for such a T).
template <typename T>
T* findView(QWidget* parent) {
  for (auto* child : parent->findChildren<QWidget*>())
    if (auto* typed = dynamic_cast<T*>(child)) return typed;
  return nullptr;
}

}  // namespace lumra::testing
