#pragma once

#include <QCoroTask>
#include <exception>
#include <functional>
#include <optional>

#include "core/completer.h"

namespace lumra::whatsapp {

// One run of a job at a time: whoever asks while it runs waits for that run and shares its
// outcome; asking after it ended starts a new run. Used on one thread.
class SharedRun {
 public:
  QCoro::Task<> run(std::function<QCoro::Task<>()> start) {
    if (_current && !_current->isCompleted()) {
      auto arrival = _current->wait();
      co_await arrival;
      co_return;
    }
    core::Completer<> done;
    _current = done;
    std::exception_ptr failure;
    try {
      co_await start();
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      done.fail(failure);
      std::rethrow_exception(failure);
    }
    done.complete();
  }

 private:
  std::optional<core::Completer<>> _current;
};

}  // namespace lumra::whatsapp
