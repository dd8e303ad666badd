/*
 * Publishes the user through a FutureNotifier, with user() as a snapshot of its current data.
 */
#pragma once

#include <QCoroTask>
#include <memory>
#include <optional>

#include "core/future_notifier.h"
#include "core/observable.h"
#include "core/user/user_entity.h"

namespace lumra::core {

class AnalyticsRepository;
class AuthRepository;
class UserRDs;

// The signed-in user's profile, fetched again whenever the authentication status changes.
class UserRepository {
 public:
  UserRepository(AnalyticsRepository& analytics, AuthRepository& auth, UserRDs& remote);
  UserRepository(const UserRepository&) = delete;
  UserRepository& operator=(const UserRepository&) = delete;

  FutureNotifier<std::optional<UserEntity>>& userNotifier() { return _userNotifier; }
  std::optional<UserEntity> user() const;

  QCoro::Task<> fetchUser();
  void dispose();

 private:
  QCoro::Task<std::optional<UserEntity>> loadUser();

  // The three collaborators are held by reference and must outlive the repository.
  AnalyticsRepository& _analytics;
  AuthRepository& _auth;
  UserRDs& _remote;
  FutureNotifier<std::optional<UserEntity>> _userNotifier;
  Subscription _authSubscription;
  // Only its lifetime matters, not the 0. The fetches hold weak pointers to it, so it expires with
  // the repository; as the last member it is destroyed first, before the notifier.
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace lumra::core
