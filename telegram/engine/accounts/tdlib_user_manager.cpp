/*
 * Brings one account up and down. `start` opens the client first, then fills the parameters,
 * builds the providers and services and attaches both; `destroy` goes the other way, services
 * before providers and the client last.
 */
#include "telegram/engine/accounts/tdlib_user_manager.h"

#include "core/fire_and_forget.h"

namespace lumra::telegram {

TdlibUserManager::~TdlibUserManager() = default;

QCoro::Task<std::unique_ptr<TdlibUserManager>> TdlibUserManager::start(
    int databaseId, TdlibEnvironment environment) {
  // The constructor is private, so `std::make_unique` cannot reach it.
  std::unique_ptr<TdlibUserManager> user(new TdlibUserManager(databaseId));
  user->_client = co_await TdlibClient::start(environment.receive, environment.dylibPath);
  user->_clientId = user->_client->clientId();
  std::exception_ptr failure;
  try {
    user->_parameters = TdlibParameters::init(databaseId, environment.parameters);
  } catch (...) {
    failure = std::current_exception();
  }
  // `co_await` is not allowed inside a catch handler, so the exception is kept and rethrown once
  // the client is closed.
  if (failure) {
    co_await user->_client->close();
    std::rethrow_exception(failure);
  }
  user->_members = std::make_shared<Members>(environment, user->_parameters);
  const TdlibToolbox toolbox(*user->_client);
  co_await user->providers().attach(toolbox);
  user->_client->providersReady();
  co_await user->services().attach(toolbox);
  user->_authorization = user->providers().authorizationState.listen(
      [members = user->_members](const AuthorizationState& state) {
        if (std::holds_alternative<AuthorizationStateReady>(state)) {
          core::fireAndForget(onAuthorized(members), "TdlibUserManager authorised step");
        }
      });
  co_return user;
}

// Takes the pointer by value: the coroutine's own copy keeps the providers and services alive
// until both steps are done.
QCoro::Task<> TdlibUserManager::onAuthorized(std::shared_ptr<Members> members) {
  co_await members->providers.onAuthorized();
  co_await members->services.onAuthorized();
}

QCoro::Task<> TdlibUserManager::destroy() {
  co_await services().detach();
  co_await providers().detach();
  co_await _client->close();
  _authorization.cancel();
}

}  // namespace lumra::telegram
