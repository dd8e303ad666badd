#pragma once

#include <QWidget>

#include "core/observable.h"

namespace lumra::core {

class AuthRepository;

namespace ui {
class PressEffect;
}

enum class StartViewStep { login, shortcutsCheatsheet };

// Which step the start panel shows: the sign-in prompt until the user signs in or skips it,
// then the shortcut sheet for good.
class StartViewWm {
 public:
  explicit StartViewWm(AuthRepository& authRepository);
  StartViewWm(const StartViewWm&) = delete;
  StartViewWm& operator=(const StartViewWm&) = delete;

  const ValueNotifier<StartViewStep>& step() const { return _step; }
  ValueNotifier<StartViewStep>& step() { return _step; }

  void init();
  void dispose();
  void onProfileFillNextPressed();

 private:
  void onAuthStatusChanged();

  AuthRepository& _authRepository;
  ValueNotifier<StartViewStep> _step{StartViewStep::login};
  Subscription _statusSubscription;
};

// The panel beside the chat list while no chat is selected.
class StartView final : public QWidget {
 public:
  explicit StartView(AuthRepository& authRepository, QWidget* parent = nullptr);
  ~StartView() override;

  StartViewStep step() const { return _wm.step().value(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void showStep(StartViewStep step);

  AuthRepository& _authRepository;
  StartViewWm _wm;
  ui::PressEffect* _pressEffect;
  QWidget* _content = nullptr;
  Subscription _stepSubscription;
};

}  // namespace lumra::core
