#include "core/start/google_sign_in_row.h"

#include <QHBoxLayout>

#include "core/auth/auth_repository.h"
#include "core/start/google_sign_in_button.h"
#include "core/ui/theme.h"

namespace lumra::core {

GoogleSignInRow::GoogleSignInRow(AuthRepository& authRepository, QWidget* parent)
    : QWidget(parent),
      _button(new GoogleSignInButton(authRepository, this)),
      _cancel(new ui::Button("Cancel", ui::ButtonVariant::ghost, this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(ui::appTheme().spacingPx(2));
  row->addWidget(_button);
  row->addWidget(_cancel);
  _cancel->hide();
  connect(_button, &GoogleSignInButton::busyChanged, _cancel, &QWidget::setVisible);
  connect(_cancel, &QAbstractButton::clicked, this,
          [&authRepository] { authRepository.cancelLoginWithGoogle(); });
}

}  // namespace lumra::core
