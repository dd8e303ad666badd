#pragma once

#include "core/start/busy_action.h"
#include "core/ui/button.h"

namespace lumra::core {

class AuthRepository;

// Starts the Google sign-in; disabled while it runs, a failure shown as a toast.
class GoogleSignInButton final : public ui::Button {
  Q_OBJECT
 public:
  explicit GoogleSignInButton(AuthRepository& authRepository, QWidget* parent = nullptr);

  bool busy() const { return _signIn.busy(); }

 Q_SIGNALS:
  void busyChanged(bool busy);

 private:
  AuthRepository& _authRepository;
  BusyAction _signIn;
};

}  // namespace lumra::core
