/*
 * Carries a signal from its handler to the event loop through a pipe. `onTerminate` writes a byte
 * to the end published in `writeEnd`, the notifier wakes on the other end, and `drain` empties the
 * pipe and calls `_onRequest` in normal code, where locks and allocation are allowed.
 */
#include "platform/process/termination_requests.h"

#include <fcntl.h>
#include <unistd.h>

#include <QLoggingCategory>
#include <QSocketNotifier>
#include <atomic>
#include <cstring>

namespace lumra::platform {

namespace {

Q_LOGGING_CATEGORY(lcTermination, "lumra.platform.termination")

std::atomic<int> writeEnd{-1};

// Only what is safe in a signal handler: a write.
void onTerminate(int signal) {
  const int fd = writeEnd.load();
  if (fd < 0) return;
  const auto byte = static_cast<char>(signal);
  // The write may fail on a full pipe, which loses nothing: the bytes already waiting wake the
  // loop.
  [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
}

// Non-blocking keeps the handler from stalling on a full pipe and lets the read loop in `drain`
// end on an empty one. Close-on-exec keeps both ends out of started programs.
void prepare(int fd) {
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

TerminationRequests::TerminationRequests(std::function<void()> onRequest)
    : _onRequest(std::move(onRequest)) {
  if (::pipe(_pipe) != 0) {
    qCWarning(lcTermination) << "a signal to quit will end the app at once: no pipe for it";
    return;
  }
  prepare(_pipe[0]);
  prepare(_pipe[1]);
  // Published before the handlers are installed, so the first signal already finds the pipe.
  writeEnd = _pipe[1];
  _notifier = new QSocketNotifier(_pipe[0], QSocketNotifier::Read, this);
  connect(_notifier, &QSocketNotifier::activated, this, &TerminationRequests::drain);

  struct sigaction action {};
  action.sa_handler = onTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    auto previous = std::make_unique<struct sigaction>();
    ::sigaction(kSignals[i], nullptr, previous.get());
    if (kSignals[i] != SIGTERM && previous->sa_handler == SIG_IGN) continue;
    ::sigaction(kSignals[i], &action, nullptr);
    _previous[i] = std::move(previous);
  }
}

TerminationRequests::~TerminationRequests() {
  if (!_requested)
    for (std::size_t i = 0; i < kSignals.size(); ++i)
      if (_previous[i]) ::sigaction(kSignals[i], _previous[i].get(), nullptr);
  int ours = _pipe[1];
  // Clears the value if it is still this object's end, and does so before the close, so that a
  // later signal is not written to a descriptor number reused for something else.
  writeEnd.compare_exchange_strong(ours, -1);
  for (const int fd : _pipe)
    if (fd >= 0) ::close(fd);
}

void TerminationRequests::drain() {
  char received[16];
  ssize_t read = 0;
  // Reads until the pipe is empty, so signals that arrive close together become one call of
  // `_onRequest`.
  while ((read = ::read(_pipe[0], received, sizeof received)) > 0) {
    for (ssize_t i = 0; i < read; ++i)
      qCInfo(lcTermination).noquote()
          << "asked to quit by SIG" + QString::fromLatin1(sigabbrev_np(received[i]));
  }
  _requested = true;
  _onRequest();
}

}  // namespace lumra::platform
