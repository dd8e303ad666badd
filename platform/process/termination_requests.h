#pragma once

#include <QObject>
#include <functional>
#include <memory>

struct sigaction;
class QSocketNotifier;

namespace lumra::platform {

// Turns SIGTERM (a session ending, `kill`) into a call of `onRequest` from the event loop of
// the thread that made this, so that the system's request to quit takes the app's own way
// out. One at a time; the signal's earlier handling is back once this is destroyed.
class TerminationRequests final : public QObject {
 public:
  explicit TerminationRequests(std::function<void()> onRequest);
  ~TerminationRequests() override;
  TerminationRequests(const TerminationRequests&) = delete;
  TerminationRequests& operator=(const TerminationRequests&) = delete;

 private:
  void drain();

  std::function<void()> _onRequest;
  // The signal handler writes a byte to the second, the event loop hears it on the first.
  int _pipe[2] = {-1, -1};
  QSocketNotifier* _notifier = nullptr;
  std::unique_ptr<struct sigaction> _previous;
};

}  // namespace lumra::platform
