#pragma once

#include <QObject>
#include <memory>

namespace lumra::core {

// Frees a QObject from the event loop: a coroutine may resume from inside one of the object's
// own signals, which must not destroy it while it is still emitting.
struct DeleteLater {
  void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename T>
using LaterPtr = std::unique_ptr<T, DeleteLater>;

}  // namespace lumra::core
