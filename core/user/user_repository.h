#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>

#include "core/future_notifier.h"
#include "core/observable.h"
#include "core/user/user_entity.h"

namespace lumra::core {

class AuthRepository;
class UserRDs;

// The signed-in user's profile, fetched again whenever the authentication status changes.
class UserRepository {
 public:
  // Tells analytics who the user is.
  using IdentifyUser = std::function<void(const UserEntity& user)>;

  UserRepository(IdentifyUser identifyUser, AuthRepository& auth, UserRDs& remote);
  UserRepository(const UserRepository&) = delete;
  UserRepository& operator=(const UserRepository&) = delete;

  FutureNotifier<std::optional<UserEntity>>& userNotifier() { return _userNotifier; }
  std::optional<UserEntity> user() const;

  QCoro::Task<> fetchUser();
  void dispose();

 private:
  QCoro::Task<std::optional<UserEntity>> loadUser();

  IdentifyUser _identifyUser;
  AuthRepository& _auth;
  UserRDs& _remote;
  FutureNotifier<std::optional<UserEntity>> _userNotifier;
  Subscription _authSubscription;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace lumra::core
