#pragma once

#include <QThread>
#include <chrono>

namespace lumra::plugin {

// The actions' fixed pauses block the calling (GUI) thread, as the Messages app is driven in
// step with it.
inline void pause(std::chrono::milliseconds duration) {
  QThread::msleep(static_cast<unsigned long>(duration.count()));
}

}  // namespace lumra::plugin
