/*
 * Shows a strip with an update button whose visibility follows the view model's flag; a click
 * starts the update task without waiting for it.
 */
#include "inbox/update/update_app_widget.h"

#include <QHBoxLayout>
#include <QPainter>

#include "core/fire_and_forget.h"
#include "core/ui/button.h"
#include "core/ui/theme.h"

namespace lumra::inbox {

UpdateAppWidget::UpdateAppWidget(UpdateAppWm& wm, QWidget* parent) : QWidget(parent) {
  const auto& theme = core::ui::appTheme();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(theme.spacingPx(3), theme.spacingPx(2), theme.spacingPx(3),
                          theme.spacingPx(2));
  _button = new core::ui::Button(QStringLiteral("Update Lumra"), core::ui::ButtonVariant::primary, this);
  row->addWidget(_button, 1);
  // wm is captured by reference and used on a click, so it has to outlive this widget.
  connect(_button, &QAbstractButton::clicked, this,
          [&wm] { core::fireAndForget(wm.updateApp(), "UpdateAppWm.updateApp"); });
  _canUpdate = wm.canUpdateNotifier().listen([this](bool canUpdate) { setVisible(canUpdate); });
  // Sets the starting state without relying on a call at subscription.
  setVisible(wm.canUpdateNotifier().value());
}

void UpdateAppWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), core::ui::appTheme().colors.background);
}

}  // namespace lumra::inbox
