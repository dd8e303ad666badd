#include "core/scope/dependency_widget.h"

namespace lumra::core {

void ScopeHost::setContent(QWidget* child) {
  if (!layout()) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
  }
  deleteContent();
  if (!child) return;
  layout()->addWidget(child);
  _content = child;
}

void ScopeHost::deleteContent() {
  delete _content.data();
}

}  // namespace lumra::core
