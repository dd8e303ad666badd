#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <algorithm>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace lumra::core {

namespace detail {
template <typename T>
struct PortCore {
  std::mutex mutex;
  std::function<void(T)> deliver;  // empty once the receive side closed
};
}  // namespace detail

template <typename T>
class Port;

// The side of a port that other threads hold: it hands over copies and nothing else.
template <typename T>
class SendPort {
 public:
  SendPort() = default;

  // False when the receive side is closed (or this send side is empty): the message is dropped.
  bool send(T message) const {
    if (!_core) return false;
    std::lock_guard lock(_core->mutex);
    if (!_core->deliver) return false;
    _core->deliver(std::move(message));
    return true;
  }

  explicit operator bool() const { return _core != nullptr; }
  friend bool operator==(const SendPort& a, const SendPort& b) { return a._core == b._core; }

 private:
  friend class Port<T>;
  explicit SendPort(std::shared_ptr<detail::PortCore<T>> core) : _core(std::move(core)) {}
  std::shared_ptr<detail::PortCore<T>> _core;
};

// The receiving side: owns the delivery. Once `close` returns, no delivery is running and none
// will start, so whatever the delivery touches may be destroyed right after.
template <typename T>
class Port {
 public:
  explicit Port(std::function<void(T)> deliver) : _core(std::make_shared<detail::PortCore<T>>()) {
    _core->deliver = std::move(deliver);
  }
  Port(Port&&) noexcept = default;
  Port& operator=(Port&& other) noexcept {
    if (this != &other) {
      close();
      _core = std::move(other._core);
    }
    return *this;
  }
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;
  ~Port() { close(); }

  SendPort<T> sendPort() const { return SendPort<T>(_core); }

  void close() {
    if (!_core) return;
    std::lock_guard lock(_core->mutex);
    _core->deliver = nullptr;
  }

 private:
  std::shared_ptr<detail::PortCore<T>> _core;
};

// A port whose messages run `handler` on the thread of `context`, in the order they were sent.
// Messages still queued when `context` is destroyed are dropped with it. Messages that arrive
// while earlier ones wait share one hop to that thread: a burst costs one event, not one each.
template <typename T>
Port<T> contextPort(QObject* context, std::function<void(T)> handler) {
  struct Queue {
    std::mutex mutex;
    std::vector<T> waiting;
    // Taken over from `waiting`; touched only on the context's thread.
    std::deque<T> current;
    std::function<void(T)> handler;
    QPointer<QObject> alive;
  };
  auto queue = std::make_shared<Queue>();
  queue->handler = std::move(handler);
  queue->alive = context;
  return Port<T>([context, queue](T message) {
    bool first;
    {
      std::lock_guard lock(queue->mutex);
      first = queue->waiting.empty();
      queue->waiting.push_back(std::move(message));
    }
    if (!first) return;
    QMetaObject::invokeMethod(
        context,
        [queue] {
          {
            std::lock_guard lock(queue->mutex);
            std::move(queue->waiting.begin(), queue->waiting.end(),
                      std::back_inserter(queue->current));
            queue->waiting.clear();
          }
          // One at a time from the front: a handler that runs a nested event loop cannot let
          // later messages overtake. A handler may destroy the context; the rest goes with it.
          while (queue->alive && !queue->current.empty()) {
            T next = std::move(queue->current.front());
            queue->current.pop_front();
            queue->handler(std::move(next));
          }
        },
        Qt::QueuedConnection);
  });
}

}  // namespace lumra::core
