#pragma once

#include <QWidget>

namespace lumra::core {

class AuthRepository;
class GoogleSignInButton;

namespace ui {
class Button;
}

// The Google sign-in button with "Cancel" beside it while the sign-in runs: the browser never
// tells the app that the user closed it, so giving up is the user's to say.
class GoogleSignInRow final : public QWidget {
 public:
  explicit GoogleSignInRow(AuthRepository& authRepository, QWidget* parent = nullptr);

  GoogleSignInButton* button() const { return _button; }

 private:
  GoogleSignInButton* _button;
  ui::Button* _cancel;
};

}  // namespace lumra::core
