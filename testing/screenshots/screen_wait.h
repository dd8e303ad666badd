#pragma once

#include <QWidget>
#include <functional>

namespace lumra::testing {

// Handles events until `done()`; throws when that does not come within a minute.
void waitFor(const std::function<bool()>& done);

// The first widget of type T below `parent`, or null. By type, not by findChild: views without
// their own meta-object would match any widget.
template <typename T>
T* findWidget(QWidget* parent) {
  for (auto* child : parent->findChildren<QWidget*>())
    if (auto* typed = dynamic_cast<T*>(child)) return typed;
  return nullptr;
}

}  // namespace lumra::testing
