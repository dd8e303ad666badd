/*
 * Keeps one content widget in a margin-free layout and has the builder make a new one when the
 * pointer enters or leaves. The constructor builds the first content with the hover flag false.
 */
#include "core/ui/hover_widget.h"

#include <QVBoxLayout>

namespace lumra::core::ui {

HoverWidget::HoverWidget(Builder builder, QWidget* parent)
    : QWidget(parent), _builder(std::move(builder)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  setAttribute(Qt::WA_Hover);
  rebuild();
}

void HoverWidget::rebuild() {
  QWidget* next = _builder(_hovered);
  if (_content) {
    delete layout()->replaceWidget(_content, next);  // the item it hands back is ours
    _content->hide();
    // Deferred, so old content whose own handler is still running is not destroyed beneath it.
    _content->deleteLater();
  } else {
    layout()->addWidget(next);
  }
  _content = next;
}

void HoverWidget::setHovered(bool hovered) {
  if (hovered == _hovered) return;
  _hovered = hovered;
  rebuild();
}

void HoverWidget::enterEvent(QEnterEvent* event) {
  setHovered(true);
  QWidget::enterEvent(event);
}

void HoverWidget::leaveEvent(QEvent* event) {
  setHovered(false);
  QWidget::leaveEvent(event);
}

}  // namespace lumra::core::ui
