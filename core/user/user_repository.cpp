/*
 * Keeps the profile in step with the authentication status: construction and later status changes
 * start fetchUser, which clears the user or runs loadUser through the notifier. Nobody awaits
 * these fetches, so a weak pointer to _alive tells them after a wait whether the repository still
 * exists.
 */
#include "core/user/user_repository.h"

#include "core/analytics/analytics_repository.h"
#include "core/auth/auth_repository.h"
#include "core/fire_and_forget.h"
#include "core/require_alive.h"
#include "core/user/user_rds.h"

namespace lumra::core {

UserRepository::UserRepository(AnalyticsRepository& analytics, AuthRepository& auth,
                               UserRDs& remote)
    : _analytics(analytics), _auth(auth), _remote(remote) {
  _authSubscription = _auth.authStatus().listen([this](const AuthenticationStatus&) {
    fireAndForget(fetchUser(), "UserRepository.fetchUser");
  });
  fireAndForget(fetchUser(), "UserRepository.fetchUser");
}

std::optional<UserEntity> UserRepository::user() const {
  // No data yet and data holding no user both come out as nullopt.
  const auto& data = _userNotifier.data();
  return data ? *data : std::nullopt;
}

QCoro::Task<> UserRepository::fetchUser() {
  if (_auth.authStatus().value() != AuthenticationStatus::authenticated) {
    _userNotifier.setData(std::nullopt);
    co_return;
  }
  // Taken before the wait, because _alive itself can't be read once the repository is gone.
  std::weak_ptr<void> alive = _alive;
  try {
    co_await _userNotifier.runFuture([this] { return loadUser(); });
  } catch (...) {
    // A fetch that its repository did not outlive (sign-out) ends quietly.
    if (!alive.expired()) throw;
  }
}

QCoro::Task<std::optional<UserEntity>> UserRepository::loadUser() {
  std::weak_ptr<void> alive = _alive;
  const RemoteUserDto remote = co_await _remote.getUser();
  // Must come before _analytics is touched, which would go through a dangling `this` if the
  // repository went during the request.
  requireAlive(alive, "UserRepository");
  UserEntity user = UserEntity::fromRemote(remote);
  _analytics.identify(user.id, user.displayName, user.email);
  co_return user;
}

void UserRepository::dispose() {
  // Ends only the reaction to status changes; a fetch already running carries on.
  _authSubscription.cancel();
}

}  // namespace lumra::core
