#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace lumra::core {

namespace detail {
struct SlotBase {
  bool alive = true;
};
}  // namespace detail

// Keeps a listener attached while it lives; a destroyed subscription is never called again.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::weak_ptr<detail::SlotBase> slot) : _slot(std::move(slot)) {}
  Subscription(Subscription&&) noexcept = default;
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      cancel();
      _slot = std::move(other._slot);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { cancel(); }

  void cancel() {
    if (auto slot = _slot.lock()) slot->alive = false;
    _slot.reset();
  }
  bool active() const {
    auto slot = _slot.lock();
    return slot && slot->alive;
  }

 private:
  std::weak_ptr<detail::SlotBase> _slot;
};

// An ordered list of listeners that may subscribe or unsubscribe anyone while being called.
template <typename... Args>
class ListenerList {
 public:
  using Listener = std::function<void(const Args&...)>;

  Subscription listen(Listener listener) {
    prune();
    auto slot = std::make_shared<Slot>();
    slot->fn = std::move(listener);
    _slots.push_back(slot);
    _shared.reset();
    return Subscription(slot);
  }

  struct Slot : detail::SlotBase {
    Listener fn;
  };
  using Snapshot = std::vector<std::shared_ptr<Slot>>;

  // The listeners attached now; calling it later skips those cancelled in between.
  Snapshot snapshot() const { return _slots; }
  // The same, shared by every caller until a listener joins: a busy stream takes one copy of
  // its listeners, not one per event. Leaving needs no new copy, as cancelled ones are skipped.
  std::shared_ptr<const Snapshot> sharedSnapshot() const {
    if (!_shared) _shared = std::make_shared<const Snapshot>(_slots);
    return _shared;
  }

  static void callEach(const Snapshot& listeners, const Args&... args) {
    for (const auto& slot : listeners) {
      if (slot->alive) slot->fn(args...);
    }
  }

  // Calls the listeners attached when the call starts, in the order they were added,
  // skipping any that got cancelled on the way.
  // Iterates a copy: a listener that subscribes others must not invalidate the loop.
  void call(const Args&... args) const {
    const auto listeners = sharedSnapshot();
    callEach(*listeners, args...);
  }

  bool empty() const {
    return std::none_of(_slots.begin(), _slots.end(), [](const auto& s) { return s->alive; });
  }

  void clear() {
    for (auto& slot : _slots) slot->alive = false;
    _slots.clear();
    _shared.reset();
  }

 private:
  void prune() {
    std::erase_if(_slots, [](const auto& s) { return !s->alive; });
  }
  std::vector<std::shared_ptr<Slot>> _slots;
  mutable std::shared_ptr<const Snapshot> _shared;
};

// Explicit change signal; listeners take no argument.
class ChangeNotifier {
 public:
  virtual ~ChangeNotifier() = default;

  Subscription addListener(std::function<void()> listener) {
    return _listeners.listen([fn = std::move(listener)] { fn(); });
  }
  void notifyListeners() const {
    if (!_disposed) _listeners.call();
  }
  virtual void dispose() {
    _disposed = true;
    _listeners.clear();
  }
  bool isDisposed() const { return _disposed; }

 private:
  ListenerList<> _listeners;
  bool _disposed = false;
};

// One value; setting a value unequal to the current one calls the listeners synchronously.
template <typename T>
class ValueNotifier {
 public:
  ValueNotifier() = default;
  explicit ValueNotifier(T initial) : _value(std::move(initial)) {}
  ValueNotifier(const ValueNotifier&) = delete;
  ValueNotifier& operator=(const ValueNotifier&) = delete;

  const T& value() const { return _value; }

  void set(T value) {
    if (_value == value) return;
    _value = std::move(value);
    if (!_disposed) _listeners.call(_value);
  }

  Subscription listen(std::function<void(const T&)> listener) {
    return _listeners.listen(std::move(listener));
  }

  void dispose() {
    _disposed = true;
    _listeners.clear();
  }
  bool isDisposed() const { return _disposed; }

 private:
  T _value{};
  ListenerList<T> _listeners;
  bool _disposed = false;
};

// Broadcast stream: `add` returns at once; the listeners present at that moment get the
// event later on the GUI thread, in send order. An event added while nobody listens is lost.
// Events added before the first is delivered travel together: a burst costs one trip through
// the event loop, not one each. GUI thread only.
template <typename T>
class EventStream {
 public:
  EventStream() : _state(std::make_shared<State>()) {}
  // What is still on its way goes with the stream.
  ~EventStream() {
    _state->disposed = true;
    _state->waiting.clear();
  }
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;

  Subscription listen(std::function<void(const T&)> listener) {
    return _state->listeners.listen(std::move(listener));
  }

  void add(T event) {
    if (_state->disposed || _state->listeners.empty()) return;
    _state->waiting.push_back({_state->listeners.sharedSnapshot(), std::move(event)});
    if (std::exchange(_state->posted, true)) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak = std::weak_ptr<State>(_state)] {
          if (auto state = weak.lock()) state->deliver();
        },
        Qt::QueuedConnection);
  }

  bool hasListeners() const { return !_state->listeners.empty(); }

  void dispose() {
    _state->disposed = true;
    _state->listeners.clear();
    _state->waiting.clear();
  }

 private:
  struct Waiting {
    std::shared_ptr<const typename ListenerList<T>::Snapshot> listeners;
    T event;
  };
  struct State {
    ListenerList<T> listeners;
    std::deque<Waiting> waiting;
    bool posted = false;
    bool disposed = false;

    // One at a time from the front, so that a listener running a nested event loop, or adding
    // events itself, cannot overtake what was added before.
    void deliver() {
      posted = false;
      for (auto left = waiting.size(); left > 0 && !waiting.empty() && !disposed; --left) {
        const Waiting item = std::move(waiting.front());
        waiting.pop_front();
        ListenerList<T>::callEach(*item.listeners, item.event);
      }
    }
  };
  std::shared_ptr<State> _state;
};

}  // namespace lumra::core
