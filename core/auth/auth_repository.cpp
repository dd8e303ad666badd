/*
 * Keeps three views of the session in step: the stored entry, the tokens in memory and the
 * published status. init comes first, as it builds the interceptor and restores the stored
 * session; sign-in and refresh then end in storeSession, sign-out and a failed refresh in
 * clearSession. A coroutine that resumes after a network call checks its weak copy of _alive
 * before it touches a member, because the repository may have been destroyed meanwhile.
 */
#include "core/auth/auth_repository.h"

#include "core/analytics/analytics_repository.h"
#include "core/auth/auth_lds.h"
#include "core/auth/auth_rds.h"
#include "core/auth/google_oauth_repository.h"
#include "core/auth/refresh_interceptor.h"
#include "core/backend/backend_client.h"
#include "core/backend/backend_log.h"
#include "core/backend/request_logger.h"
#include "core/errors.h"
#include "core/uncaught_errors.h"

namespace lumra::core {

AuthRepository::AuthRepository(AnalyticsRepository& analytics, AuthLDs& localStore, AuthRDs& remote,
                               GoogleOauthRepository& google)
    : _analytics(analytics), _localStore(localStore), _remote(remote), _google(google) {}

AuthRepository::~AuthRepository() = default;

QCoro::Task<> AuthRepository::init() {
  // A repeated init keeps the interceptor that clients may already hold and only reloads the
  // session.
  if (!_refreshInterceptor) {
    _refreshInterceptor = std::make_shared<RefreshInterceptor>(
        _tokens, [this, alive = std::weak_ptr<void>(_alive)](TokenPair tokens) {
          // The shared interceptor can outlive the repository; this check comes before the first
          // use of `this`.
          if (alive.expired()) throw StateError("Auth session is null");
          return refreshToken(std::move(tokens));
        });
  }
  const auto session = _localStore.getAuthSession();
  _tokens->set(getTokenStore(session));
  _authStatus.set(session ? AuthenticationStatus::authenticated
                          : AuthenticationStatus::unauthenticated);
  // Nothing is awaited here, so this statement is what makes the function a coroutine.
  co_return;
}

TokenPair AuthRepository::getTokenStore(const std::optional<AuthSession>& session) {
  if (!session) return {};
  return {session->accessToken, session->refreshToken};
}

QCoro::Task<> AuthRepository::loginWithGoogle() {
  std::weak_ptr<void> alive = _alive;
  // A snapshot to compare after each wait: if it is 2 here and a cancellation makes the counter 3,
  // the sign-in throws instead of storing its session.
  const int cancellations = _loginCancellations;
  const GoogleAuthDto google = co_await _google.loginWithGoogle();
  // Must come before the counter is compared, since the counter is itself a member.
  if (alive.expired()) co_return;
  if (_loginCancellations != cancellations) throw Error(GoogleOauthRepository::kCancelled);
  const AuthSession session = co_await _remote.loginWithGoogle(google);
  if (alive.expired()) co_return;
  if (_loginCancellations != cancellations) throw Error(GoogleOauthRepository::kCancelled);
  storeSession(session);
}

void AuthRepository::cancelLoginWithGoogle() {
  // The count reaches sign-ins that are past the browser step, which giveUp can no longer end.
  ++_loginCancellations;
  _google.giveUp();
}

QCoro::Task<> AuthRepository::logout() {
  std::weak_ptr<void> alive = _alive;
  bool signedOutRemotely = true;
  try {
    co_await _remote.logout();
  } catch (const std::exception& error) {
    signedOutRemotely = false;
    qCWarning(lcBackend) << "Backend sign-out failed:" << error.what();
  }
  if (alive.expired()) co_return;
  // Analytics is reset only after the backend accepted the sign-out; the local session is cleared
  // either way.
  if (signedOutRemotely) {
    try {
      _analytics.reset();
    } catch (...) {
      qCWarning(lcBackend) << "Analytics reset failed:"
                           << describeError(std::current_exception()).c_str();
    }
  }
  clearSession();
}

QCoro::Task<TokenPair> AuthRepository::refreshToken(TokenPair tokens) {
  if (!tokens.accessToken || !tokens.refreshToken) throw StateError("Auth session is null");
  std::weak_ptr<void> alive = _alive;
  // A client of its own: the refresh call must not pass through the refresh interceptor.
  BackendClient client(_remote.client().options());
  client.addInterceptor(std::make_shared<RequestLogger>());
  AuthRDs remote(client, AuthRDs::kBasePath);
  // Holds the first failure, so that an error during the cleanup below is logged and cannot
  // replace it.
  std::exception_ptr failure;
  try {
    RefreshAuthSessionDto dto{*tokens.refreshToken};
    const AuthSession session = co_await remote.refreshAuthSession(std::move(dto));
    if (alive.expired()) throw StateError("Signed out while refreshing");
    storeSession(session);
    co_return getTokenStore(session);
  } catch (...) {
    failure = std::current_exception();
  }
  // Whatever the refresh failed with, the session ends here, provided the repository still exists.
  if (!alive.expired()) {
    try {
      clearSession();
    } catch (const std::exception& error) {
      qCWarning(lcBackend) << "Clearing the session after a failed refresh failed:" << error.what();
    }
  }
  std::rethrow_exception(failure);
}

void AuthRepository::storeSession(const AuthSession& session) {
  // The store goes first: if it throws, the tokens in memory and the status keep their old values.
  _localStore.setAuthSession(session);
  _tokens->set(getTokenStore(session));
  _authStatus.set(AuthenticationStatus::authenticated);
}

void AuthRepository::clearSession() {
  _localStore.logout();
  _tokens->clear();
  _authStatus.set(AuthenticationStatus::unauthenticated);
}

void AuthRepository::dispose() {
  // Forgets the tokens in memory only; the stored session remains for a later init.
  _tokens->clear();
}

}  // namespace lumra::core
