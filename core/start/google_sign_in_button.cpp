/*
 * A button that runs the Google login through a BusyAction and passes its busy state on as a
 * signal.
 */
#include "core/start/google_sign_in_button.h"

#include "core/auth/auth_repository.h"

namespace lumra::core {

GoogleSignInButton::GoogleSignInButton(AuthRepository& authRepository, QWidget* parent)
    : ui::Button("Continue with Google", ui::ButtonVariant::primary, parent),
      _authRepository(authRepository),
      _signIn(
          this, [this] { return _authRepository.loginWithGoogle(); },
          "Error while logging in with google: ",
          [this](bool busy) {
            // Disabled during the login, so further clicks are not delivered until it ends or
            // fails.
            setEnabled(!busy);
            Q_EMIT busyChanged(busy);
          }) {
  connect(this, &QAbstractButton::clicked, this, [this] { _signIn.start(); });
}

}  // namespace lumra::core
