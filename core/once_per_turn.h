#pragma once

#include <QMetaObject>
#include <QObject>
#include <functional>
#include <utility>

namespace lumra::core {

// Runs an action once on a later turn of the event loop, however many times it was asked for
// before then. The run is a posted call on `context`, so it keeps its place among other posted
// work, and goes with `context`. GUI thread only.
class OncePerTurn {
 public:
  OncePerTurn(QObject* context, std::function<void()> action)
      : _context(context), _action(std::move(action)) {}
  OncePerTurn(const OncePerTurn&) = delete;
  OncePerTurn& operator=(const OncePerTurn&) = delete;

  void schedule() {
    if (std::exchange(_pending, true)) return;
    QMetaObject::invokeMethod(
        _context,
        [this] {
          if (_pending) runNow();
        },
        Qt::QueuedConnection);
  }
  bool pending() const { return _pending; }
  // The asked-for run at once; the queued one then does nothing.
  void runNow() {
    _pending = false;
    _action();
  }

 private:
  QObject* _context;
  std::function<void()> _action;
  bool _pending = false;
};

}  // namespace lumra::core
