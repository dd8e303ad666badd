#include "core/start/logout_button.h"

#include "core/auth/auth_repository.h"
#include "core/ui/progress_indicator.h"
#include "core/ui/widget_opacity.h"

namespace lumra::core {

namespace {
constexpr char kLabel[] = "Logout Lumra";
constexpr int kProgressSize = 16;
constexpr qreal kBusyOpacity = 0.5;
}  // namespace

LogoutButton::LogoutButton(AuthRepository& authRepository, QWidget* parent)
    : ui::Button(kLabel, ui::ButtonVariant::secondary, parent),
      _authRepository(authRepository),
      _logout(
          this, [this] { return _authRepository.logout(); },
          "Error while logging out: ", [this](bool busy) { showBusy(busy); }),
      _labelledSize(ui::Button::sizeHint()),
      _progress(new ui::ProgressIndicator(kProgressSize, this)) {
  _progress->hide();
  connect(this, &QAbstractButton::clicked, this, [this] { _logout.start(); });
}

void LogoutButton::showBusy(bool busy) {
  setText(busy ? QString() : QString(kLabel));
  _progress->setVisible(busy);
  ui::setWidgetOpacity(this, busy ? kBusyOpacity : 1.0);
  setAttribute(Qt::WA_TransparentForMouseEvents, busy);
}

void LogoutButton::resizeEvent(QResizeEvent* event) {
  _progress->move((width() - _progress->width()) / 2, (height() - _progress->height()) / 2);
  ui::Button::resizeEvent(event);
}

}  // namespace lumra::core
