#include "core/start/start_view.h"

#include <QPainter>
#include <QVBoxLayout>

#include "core/auth/auth_repository.h"
#include "core/start/login_tutorial_view.h"
#include "core/start/prompt_widget.h"
#include "core/ui/painting.h"
#include "core/ui/press_effect.h"
#include "core/ui/theme.h"

namespace lumra::core {

StartViewWm::StartViewWm(AuthRepository& authRepository) : _authRepository(authRepository) {}

void StartViewWm::init() {
  _statusSubscription =
      _authRepository.authStatus().listen([this](AuthenticationStatus) { onAuthStatusChanged(); });
  onAuthStatusChanged();
}

void StartViewWm::dispose() {
  _statusSubscription.cancel();
}

void StartViewWm::onAuthStatusChanged() {
  if (_authRepository.authStatus().value() == AuthenticationStatus::authenticated)
    _step.set(StartViewStep::shortcutsCheatsheet);
}

void StartViewWm::onProfileFillNextPressed() {
  _step.set(StartViewStep::shortcutsCheatsheet);
}

namespace {
constexpr qreal kPressedScale = 0.95;
constexpr qreal kFillOpacity = 0.05;
}  // namespace

StartView::StartView(AuthRepository& authRepository, QWidget* parent)
    : QWidget(parent),
      _authRepository(authRepository),
      _wm(authRepository),
      _pressEffect(new ui::PressEffect(this, 1.0, 0)) {
  (new QVBoxLayout(this))->setContentsMargins(0, 0, 0, 0);
  // The step is settled before the first frame, so a signed-in user never sees the prompt.
  _wm.init();
  showStep(_wm.step().value());
  _stepSubscription = _wm.step().listen([this](StartViewStep step) { showStep(step); });
}

StartView::~StartView() {
  _stepSubscription.cancel();
  _wm.dispose();
}

void StartView::showStep(StartViewStep step) {
  // The old step may be the sender of this change ("Skip"), so it goes once control returns.
  if (_content) {
    _content->hide();
    layout()->removeWidget(_content);
    _content->deleteLater();
  }
  if (step == StartViewStep::login)
    _content = new LoginTutorialView(
        _authRepository, [this] { _wm.onProfileFillNextPressed(); }, this);
  else
    _content = new ShortcutsCheatsheetView(this);
  layout()->addWidget(_content);
  _pressEffect->setScale(step == StartViewStep::shortcutsCheatsheet ? kPressedScale : 1.0);
}

void StartView::paintEvent(QPaintEvent*) {
  const auto& theme = ui::appTheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  ui::paintSurface(painter, rect(), theme.radiusXl(),
                   ui::withOpacity(theme.colors.mutedForeground, kFillOpacity),
                   theme.colors.secondary);
}

}  // namespace lumra::core
