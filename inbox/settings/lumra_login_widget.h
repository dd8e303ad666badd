#pragma once

#include <QWidget>

#include "core/auth/auth_repository.h"
#include "core/observable.h"
#include "core/user/user_repository.h"

class QVBoxLayout;

namespace lumra::inbox {

// The account box of the app's settings page. Signed in: the user row (photo and name; a
// spinner while the profile loads; "Retry" after a failed load) above the sign-out button.
// Signed out: the Google sign-in button.
class LumraLoginWidget final : public QWidget {
 public:
  LumraLoginWidget(core::AuthRepository& auth, core::UserRepository& user,
                   QWidget* parent = nullptr);

 private:
  void rebuild();
  QWidget* buildUserRow();

  core::AuthRepository& _auth;
  core::UserRepository& _user;
  QVBoxLayout* _layout;
  core::Subscription _status;
  core::Subscription _userLoad;
};

}  // namespace lumra::inbox
