/*
 * Tracks which account is current and moves on to another when it logs out. Setting an id tells
 * the listeners and subscribes to that account's authorization state. A log-out seen there starts
 * a coroutine that deletes the account and chooses a successor. Log-outs being handled are kept in
 * a list, which others can wait on to become empty.
 */
#include "telegram/engine/accounts/current_account.h"

#include "core/fire_and_forget.h"
#include "telegram/engine/accounts/tdlib_multi_manager.h"
#include "telegram/engine/tdlib_core_exception.h"

namespace lumra::telegram {

namespace {
TdlibUserManager& running(int clientId) {
  if (auto* user = TdlibMultiManager::instance().fromClientId(clientId)) return *user;
  throw TdlibCoreException("No running account for client " + std::to_string(clientId),
                           "CurrentAccount");
}

// Registered while a log-out is handled, however the handling ends.
class Handling {
 public:
  explicit Handling(std::vector<core::Completer<>>& handling) : _handling(handling) {
    // The list gets a copy that compares equal to `_done`, which is how the destructor finds it
    // again.
    _handling.push_back(_done);
  }
  ~Handling() {
    std::erase(_handling, _done);
    _done.complete();
  }
  Handling(const Handling&) = delete;
  Handling& operator=(const Handling&) = delete;

 private:
  std::vector<core::Completer<>>& _handling;
  core::Completer<> _done;
};
}  // namespace

CurrentAccount& CurrentAccount::instance() {
  static CurrentAccount current;
  return current;
}

void CurrentAccount::announce(int clientId) {
  _state = clientId;
  _listeners.call(clientId);
}

void CurrentAccount::setClientId(int clientId) {
  announce(clientId);
  // Cancelled before `running` can throw: the listener acts on whichever id is current, so a
  // log-out of the previous account would otherwise delete the new one.
  _logOut.cancel();
  auto& states = running(clientId).providers().authorizationState;
  _logOut = states.listen([](const AuthorizationState& state) {
    if (std::holds_alternative<AuthorizationStateLogOut>(state)) {
      core::fireAndForget(handleLogOut(CurrentAccount::instance().state()),
                          "CurrentAccount log-out");
    }
  });
}

void CurrentAccount::reset() {
  _logOut.cancel();
  announce(-1);
}

TdlibUserManager& CurrentAccount::user() const {
  return running(state());
}

QCoro::Task<> CurrentAccount::handleLogOut(int clientId) {
  auto& current = instance();
  const Handling handling(current._handling);
  current._logOuts.call(clientId);
  auto& accounts = TdlibMultiManager::instance();
  // The module's log-out deletes the same account; a deletion under way is waited for.
  if (accounts.fromClientId(clientId) || accounts.isDeleting(clientId))
    co_await accounts.deleteAccount(clientId);
  if (accounts.empty()) {
    // The new database asks for a sign-in; whoever follows the registry makes it current.
    co_await accounts.create(0);
  } else {
    // Accounts are listed in the order they started, so the longest-running one takes over.
    current.setClientId(accounts.clientIds().front());
  }
}

QCoro::Task<> CurrentAccount::logOutsHandled() {
  // Checked again after each wait, as another log-out may have begun meanwhile.
  while (!_handling.empty()) {
    auto handled = _handling.front().wait();
    co_await handled;
  }
}

}  // namespace lumra::telegram
