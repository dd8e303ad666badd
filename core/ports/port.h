#pragma once

#include <QMetaObject>
#include <QObject>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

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
// Messages still queued when `context` is destroyed are dropped with it.
template <typename T>
Port<T> contextPort(QObject* context, std::function<void(T)> handler) {
  auto shared = std::make_shared<std::function<void(T)>>(std::move(handler));
  return Port<T>([context, shared](T message) {
    QMetaObject::invokeMethod(
        context,
        [shared, message = std::move(message)]() mutable { (*shared)(std::move(message)); },
        Qt::QueuedConnection);
  });
}

}  // namespace lumra::core
