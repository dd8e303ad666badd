#pragma once

#include <QCoroTask>

#include "core/observable.h"

namespace lumra::telegram {

class TdlibUserManager;

// The TDLib client id of the account the app works with; -1 for none. When that account logs
// out it is deleted and the next running one (or a fresh database 0) takes over. GUI thread
// only.
class CurrentAccount {
 public:
  static CurrentAccount& instance();

  int state() const { return _state.value(); }
  core::Subscription listen(std::function<void(const int&)> listener) {
    return _state.listen(std::move(listener));
  }
  // Makes a running account current; throws TdlibCoreException when `clientId` does not run.
  void setClientId(int clientId);
  // The current account; throws TdlibCoreException when it does not run.
  TdlibUserManager& user() const;
  // Back to none, as at process start, for an engine that ends for good.
  void reset();

 private:
  static QCoro::Task<> handleLogOut(int clientId);

  core::ValueNotifier<int> _state{-1};
  core::Subscription _logOut;
};

}  // namespace lumra::telegram
