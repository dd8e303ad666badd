/*
 * Swaps the one widget a host's box layout shows, with `slot` as the caller's record of it.
 */
#include "telegram/module/message/content/shown_view.h"

#include <QBoxLayout>

#include "core/ui/progress_indicator.h"

namespace lumra::telegram {

namespace {
constexpr int kShownSpinnerSize = 24;
}

QWidget* downloadSpinner(QWidget* parent) {
  return new core::ui::ProgressIndicator(kShownSpinnerSize, parent);
}

void replaceShown(QWidget* host, QWidget*& slot, QWidget* view, Qt::Alignment alignment) {
  // The cast is unchecked: the host must already have a QBoxLayout, or a class derived from it.
  auto* layout = static_cast<QBoxLayout*>(host->layout());
  if (slot) {
    delete layout->replaceWidget(slot, view);  // the item it hands back is ours
    delete slot;
  } else {
    layout->addWidget(view, 0, alignment);
  }
  slot = view;
}

}  // namespace lumra::telegram
