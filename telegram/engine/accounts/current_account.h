#pragma once

#include <QCoroTask>
#include <vector>

#include "core/completer.h"
#include "core/observable.h"

namespace lumra::telegram {

class TdlibUserManager;

// The TDLib client id of the account the app works with; -1 for none. When that account logs
// out it is deleted and the next running one (or a fresh database 0) takes over. GUI thread
// only.
class CurrentAccount {
 public:
  static CurrentAccount& instance();

  int state() const { return _state; }
  // Hears every setting, also of the id already current.
  core::Subscription listen(std::function<void(const int&)> listener) {
    return _listeners.listen(std::move(listener));
  }
  // Makes `clientId` current and announces it, then follows its log-outs; throws
  // TdlibCoreException when it does not run, leaving it current without a follower.
  void setClientId(int clientId);
  // The current account; throws TdlibCoreException when it does not run.
  TdlibUserManager& user() const;
  // Back to none, as at process start, for an engine that ends for good.
  void reset();
  // What a log-out of `clientId` leads to: the account is deleted (unless another path already
  // did) and the next running one, or a fresh database 0, takes over.
  static QCoro::Task<> handleLogOut(int clientId);
  // Hears each log-out being handled, with its client id, before the account ends: whoever
  // holds what the account owns lets go of it here.
  core::Subscription listenLogOut(std::function<void(const int&)> listener) {
    return _logOuts.listen(std::move(listener));
  }
  // Completes once no log-out is being handled.
  QCoro::Task<> logOutsHandled();

 private:
  void announce(int clientId);

  int _state = -1;
  core::ListenerList<int> _listeners;
  core::Subscription _logOut;
  core::ListenerList<int> _logOuts;
  std::vector<core::Completer<>> _handling;  // one per log-out being handled
};

}  // namespace lumra::telegram
