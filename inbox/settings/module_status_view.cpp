/*
 * Shows a chat module's status as one line of text. The constructor subscribes to the status and
 * writes the current one; later changes pass through describe into the same label.
 */
#include "inbox/settings/module_status_view.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/ui/text_style.h"
#include "core/ui/theme.h"

namespace lumra::inbox {

namespace {

QString describe(core::ChatModuleStatus status) {
  switch (status) {
    case core::ChatModuleStatus::none:
      return QStringLiteral("Not started");
    case core::ChatModuleStatus::initing:
      return QStringLiteral("Starting…");
    case core::ChatModuleStatus::unauthorized:
      return QStringLiteral("Not signed in");
    case core::ChatModuleStatus::disconnected:
      return QStringLiteral("Disconnected");
    case core::ChatModuleStatus::ready:
      return QStringLiteral("Connected");
  }
  // Reached only by a value outside the enumerators above, which gives an empty label. With no
  // default case, compilers can warn about an enumerator that has no text.
  return {};
}

}  // namespace

ModuleStatusView::ModuleStatusView(core::ChatModulesAggregator::Module& module, QWidget* parent)
    : QWidget(parent) {
  const auto& theme = core::ui::appTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  _label = core::ui::makeLabel({}, core::ui::TextSize::sm, theme.colors.mutedForeground, this);
  column->addWidget(_label);
  column->addStretch(1);
  _status = module.status().listen(
      [this](core::ChatModuleStatus status) { _label->setText(describe(status)); });
  // Sets the first text directly, so the label does not depend on a change arriving.
  _label->setText(describe(module.status().value()));
}

QString ModuleStatusView::text() const { return _label->text(); }

}  // namespace lumra::inbox
