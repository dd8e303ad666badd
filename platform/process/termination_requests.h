#pragma once

#include <QObject>
#include <array>
#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace lumra::platform {

// Turns the signals that ask a program to quit (SIGTERM: a session ending, `kill`; SIGHUP: its
// terminal gone; SIGINT: Ctrl-C) into a call of `onRequest` from the event loop of the thread
// that made this, so that they take the app's own way out. A hangup or interrupt that the
// parent had the program ignore (nohup, a background job) stays ignored. One at a time. Once
// destroyed, the signals' earlier handling is back, unless a request came: then the program is on
// its way out, and a later signal (a second `kill`, a hangup reaching the whole job) must not end
// it in the middle of its teardown, so the signals stay caught and do nothing.
class TerminationRequests final : public QObject {
 public:
  static constexpr std::array kSignals{SIGTERM, SIGHUP, SIGINT};

  explicit TerminationRequests(std::function<void()> onRequest);
  ~TerminationRequests() override;
  TerminationRequests(const TerminationRequests&) = delete;
  TerminationRequests& operator=(const TerminationRequests&) = delete;

 private:
  void drain();

  bool _requested = false;

  std::function<void()> _onRequest;
  // The signal handler writes the signal's number to the second, the event loop hears it on
  // the first.
  int _pipe[2] = {-1, -1};
  QSocketNotifier* _notifier = nullptr;
  // The earlier handling of each signal caught, in the order of kSignals; null where left alone.
  std::array<std::unique_ptr<struct sigaction>, kSignals.size()> _previous;
};

}  // namespace lumra::platform
