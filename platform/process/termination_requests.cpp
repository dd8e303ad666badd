#include "platform/process/termination_requests.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QLoggingCategory>
#include <QSocketNotifier>
#include <atomic>

namespace lumra::platform {

namespace {

Q_LOGGING_CATEGORY(lcTermination, "lumra.platform.termination")

std::atomic<int> writeEnd{-1};

// Only what is safe in a signal handler: a write.
void onTerminate(int) {
  const int fd = writeEnd.load();
  if (fd < 0) return;
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
}

void prepare(int fd) {
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

TerminationRequests::TerminationRequests(std::function<void()> onRequest)
    : _onRequest(std::move(onRequest)) {
  if (::pipe(_pipe) != 0) {
    qCWarning(lcTermination) << "SIGTERM will end the app at once: no pipe for it";
    return;
  }
  prepare(_pipe[0]);
  prepare(_pipe[1]);
  writeEnd = _pipe[1];
  _notifier = new QSocketNotifier(_pipe[0], QSocketNotifier::Read, this);
  connect(_notifier, &QSocketNotifier::activated, this, &TerminationRequests::drain);

  struct sigaction action {};
  action.sa_handler = onTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  _previous = std::make_unique<struct sigaction>();
  ::sigaction(SIGTERM, &action, _previous.get());
}

TerminationRequests::~TerminationRequests() {
  if (_previous) ::sigaction(SIGTERM, _previous.get(), nullptr);
  int ours = _pipe[1];
  writeEnd.compare_exchange_strong(ours, -1);
  for (const int fd : _pipe)
    if (fd >= 0) ::close(fd);
}

void TerminationRequests::drain() {
  char bytes[16];
  while (::read(_pipe[0], bytes, sizeof bytes) > 0) {
  }
  qCInfo(lcTermination) << "asked to quit by SIGTERM";
  _onRequest();
}

}  // namespace lumra::platform
