#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <utility>

namespace lumra::core {

inline bool isGuiThread() {
  auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

// Always queued: runs after the current step of the GUI thread's event loop.
template <typename Fn>
void postToGuiThread(Fn&& fn) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::forward<Fn>(fn),
                            Qt::QueuedConnection);
}

// Same, but bound to `context`: dropped when the context dies before its turn.
template <typename Fn>
void postToGuiThread(QObject* context, Fn&& fn) {
  QMetaObject::invokeMethod(context, std::forward<Fn>(fn), Qt::QueuedConnection);
}

// Runs now when already on the GUI thread, otherwise posts it there.
template <typename Fn>
void runInGuiThread(Fn&& fn) {
  if (isGuiThread()) {
    std::forward<Fn>(fn)();
  } else {
    postToGuiThread(std::forward<Fn>(fn));
  }
}

}  // namespace lumra::core

// Repositories and window models live on the GUI thread; this catches a stray call in debug runs.
#define LUMRA_ASSERT_GUI_THREAD() Q_ASSERT(::lumra::core::isGuiThread())
