#include "core/routing/router_outlet.h"

namespace lumra::core::routing {

RouterOutlet::RouterOutlet(QWidget* parent) : QWidget(parent), _layout(new QStackedLayout(this)) {
  _layout->setStackingMode(QStackedLayout::StackAll);
}

void RouterOutlet::setPage(QWidget* page) {
  setDialog(nullptr);
  delete _page.data();
  _page = page;
  if (page) _layout->insertWidget(0, page);
}

void RouterOutlet::setDialog(QWidget* dialog) {
  delete _dialog.data();
  _dialog = dialog;
  if (!dialog) return;
  _layout->addWidget(dialog);
  _layout->setCurrentWidget(dialog);
  dialog->raise();
}

}  // namespace lumra::core::routing
