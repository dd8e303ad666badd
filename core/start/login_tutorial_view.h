#pragma once

#include <QWidget>
#include <functional>

namespace lumra::core {

class AuthRepository;

// Asks the user to sign in, with a way to skip it for now.
class LoginTutorialView final : public QWidget {
 public:
  LoginTutorialView(AuthRepository& authRepository, std::function<void()> onSkip,
                    QWidget* parent = nullptr);
};

}  // namespace lumra::core
