#pragma once

#include <QCoroTask>
#include <memory>
#include <optional>

#include "core/auth/auth_session.h"
#include "core/auth/token_holder.h"
#include "core/observable.h"

namespace lumra::core {

class AnalyticsRepository;
class AuthLDs;
class AuthRDs;
class GoogleOauthRepository;
class RefreshInterceptor;

// The backend session: sign-in, the stored tokens, their refresh and sign-out, and the
// authentication status that the rest of the app follows.
class AuthRepository {
 public:
  AuthRepository(AnalyticsRepository& analytics, AuthLDs& localStore, AuthRDs& remote,
                 GoogleOauthRepository& google);
  ~AuthRepository();
  AuthRepository(const AuthRepository&) = delete;
  AuthRepository& operator=(const AuthRepository&) = delete;

  // Creates the refresh interceptor and restores the stored session.
  QCoro::Task<> init();

  // Valid after init; the backend client adds it before the request logger.
  std::shared_ptr<RefreshInterceptor> refreshInterceptor() const { return _refreshInterceptor; }
  ValueNotifier<AuthenticationStatus>& authStatus() { return _authStatus; }

  // Fails with whatever failed; nothing is stored then.
  QCoro::Task<> loginWithGoogle();
  // The running sign-ins fail with GoogleOauthRepository::kCancelled and store nothing: at once
  // while they wait for the browser, else when their current request returns.
  void cancelLoginWithGoogle();
  // Never fails because of the backend or analytics; only a failing store reaches the caller.
  QCoro::Task<> logout();

  static TokenPair getTokenStore(const std::optional<AuthSession>& session);

  void dispose();

 private:
  QCoro::Task<TokenPair> refreshToken(TokenPair tokens);
  void storeSession(const AuthSession& session);
  void clearSession();

  AnalyticsRepository& _analytics;
  AuthLDs& _localStore;
  AuthRDs& _remote;
  GoogleOauthRepository& _google;
  std::shared_ptr<TokenHolder> _tokens = std::make_shared<TokenHolder>();
  std::shared_ptr<RefreshInterceptor> _refreshInterceptor;
  ValueNotifier<AuthenticationStatus> _authStatus{AuthenticationStatus::unauthenticated};
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
  // Counts cancellations: a sign-in that sees it change was cancelled.
  int _loginCancellations = 0;
};

}  // namespace lumra::core
