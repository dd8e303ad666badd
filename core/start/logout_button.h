#pragma once

#include "core/start/busy_action.h"
#include "core/ui/button.h"

namespace lumra::core {

class AuthRepository;

namespace ui {
class ProgressIndicator;
}

// Signs out; while that runs it shows a progress indicator in place of its label, drawn
// faded, and lets the pointer through.
class LogoutButton final : public ui::Button {
 public:
  explicit LogoutButton(AuthRepository& authRepository, QWidget* parent = nullptr);

  bool busy() const { return _logout.busy(); }
  // The labelled size, busy or not, so the layout does not jump.
  QSize sizeHint() const override { return _labelledSize; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showBusy(bool busy);

  AuthRepository& _authRepository;
  BusyAction _logout;
  QSize _labelledSize;
  ui::ProgressIndicator* _progress;
};

}  // namespace lumra::core
