#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace lumra::core {

// Thread-safe inbox of values; the only door into a worker.
template <typename T>
class Mailbox {
 public:
  void push(T message) {
    {
      std::lock_guard lock(_mutex);
      if (_closed) return;
      _queue.push_back(std::move(message));
    }
    _wake.notify_one();
  }

  // Waits up to `timeout` for a message; none when it timed out or the box closed.
  std::optional<T> pop(std::chrono::milliseconds timeout) {
    std::unique_lock lock(_mutex);
    _wake.wait_for(lock, timeout, [&] { return _closed || !_queue.empty(); });
    if (_queue.empty()) return std::nullopt;
    T message = std::move(_queue.front());
    _queue.pop_front();
    return message;
  }

  void close() {
    {
      std::lock_guard lock(_mutex);
      _closed = true;
      _queue.clear();
    }
    _wake.notify_all();
  }

  bool closed() const {
    std::lock_guard lock(_mutex);
    return _closed;
  }

 private:
  mutable std::mutex _mutex;
  std::condition_variable _wake;
  std::deque<T> _queue;
  bool _closed = false;
};

// A thread that owns its objects and receives only copied `Message` values. `handle` runs for
// each message and, when a poll interval is set, `tick` runs whenever that long passed quietly.
// The owner starts it and stops it; subclasses call `stop()` in their destructor.
template <typename Message>
class Worker {
 public:
  explicit Worker(std::chrono::milliseconds pollInterval = std::chrono::milliseconds::max())
      : _pollInterval(pollInterval) {}
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  virtual ~Worker() { stop(); }

  void start() {
    if (_thread.joinable()) return;
    _thread = std::jthread([this](std::stop_token stop) { loop(stop); });
  }

  void post(Message message) { _mailbox.push(std::move(message)); }

  // Ends the loop and joins; safe to call twice and from the destructor.
  void stop() {
    if (!_thread.joinable()) return;
    _thread.request_stop();
    _mailbox.close();
    _thread.join();
  }

  bool running() const { return _thread.joinable(); }

 protected:
  virtual void onStart() {}
  virtual void handle(Message message) = 0;
  virtual void tick() {}
  virtual void onStop() {}

 private:
  void loop(std::stop_token stop) {
    onStart();
    const auto wait = _pollInterval == std::chrono::milliseconds::max()
                          ? std::chrono::milliseconds(std::chrono::hours(1))
                          : _pollInterval;
    auto nextTick = std::chrono::steady_clock::now() + wait;
    while (!stop.stop_requested()) {
      const auto now = std::chrono::steady_clock::now();
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - now);
      if (auto message = _mailbox.pop(std::max(left, std::chrono::milliseconds(0)))) {
        handle(std::move(*message));
      }
      if (stop.stop_requested()) break;
      if (std::chrono::steady_clock::now() >= nextTick) {
        if (_pollInterval != std::chrono::milliseconds::max()) tick();
        nextTick = std::chrono::steady_clock::now() + wait;
      }
    }
    onStop();
  }

  const std::chrono::milliseconds _pollInterval;
  Mailbox<Message> _mailbox;
  std::jthread _thread;
};

}  // namespace lumra::core
