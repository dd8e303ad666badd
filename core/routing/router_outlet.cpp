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
  setFocusProxy(page);
}

void RouterOutlet::setDialog(QWidget* dialog) {
  const bool closing = _dialog && !dialog;
  // The dialog may be the one asking for the change, from inside its own key or click handler
  // (a palette command opening the settings): it goes at once, and is deleted once that handler
  // has returned.
  if (QWidget* replaced = _dialog.data()) {
    _layout->removeWidget(replaced);
    replaced->hide();
    replaced->deleteLater();
  }
  _dialog = dialog;
  setFocusProxy(dialog ? dialog : _page.data());
  if (!dialog) {
    // The closed dialog took the keyboard focus with it; the page below gets it back.
    if (closing && _page) _page->setFocus(Qt::OtherFocusReason);
    return;
  }
  _layout->addWidget(dialog);
  _layout->setCurrentWidget(dialog);
  dialog->raise();
}

}  // namespace lumra::core::routing
