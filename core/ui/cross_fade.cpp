/*
 * Stacks two children on top of each other and drives both from one number, the opacity of the
 * second; the first gets the remainder to 1. Replacing the children and switching between them
 * meet in setShowsSecond, which either animates that number or sets it at once.
 */
#include "core/ui/cross_fade.h"

#include <QStackedLayout>

#include "core/ui/widget_opacity.h"

namespace lumra::core::ui {

namespace {
void setOpacity(QWidget* widget, qreal opacity) {
  if (!widget) return;
  setWidgetOpacity(widget, opacity);
  // A fully transparent child is hidden too, or it would still take the mouse in the stack.
  widget->setVisible(opacity > 0.0);
}
}  // namespace

CrossFade::CrossFade(QWidget* parent) : QWidget(parent), _stack(new QStackedLayout(this)) {
  _stack->setStackingMode(QStackedLayout::StackAll);
  _stack->setContentsMargins(0, 0, 0, 0);
  _fade.setDuration(kDurationMs);
  connect(&_fade, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { applyOpacity(v.toReal()); });
}

void CrossFade::setChildren(QWidget* first, QWidget* second, bool showSecond) {
  for (QWidget* old : {_first.data(), _second.data()}) {
    if (!old) continue;
    _stack->removeWidget(old);
    old->hide();
    old->deleteLater();
  }
  _first = first;
  _second = second;
  _stack->addWidget(first);
  _stack->addWidget(second);
  setShowsSecond(showSecond);
}

void CrossFade::setShowsSecond(bool showSecond) {
  const bool changed = showSecond != _showSecond;
  // A fade turned round midway starts from where it stands: reversed at 0.4, it runs from 0.4 to 0
  // instead of jumping to 1 first.
  const qreal from = _fade.state() == QAbstractAnimation::Running ? _fade.currentValue().toReal()
                                                                  : (_showSecond ? 1.0 : 0.0);
  _showSecond = showSecond;
  _fade.stop();
  if (changed && isVisible()) {
    _fade.setStartValue(from);
    _fade.setEndValue(showSecond ? 1.0 : 0.0);
    _fade.start();
    applyOpacity(from);
  } else {
    // Without a change, or while unseen, the end state applies at once, even if a fade was
    // running.
    applyOpacity(showSecond ? 1.0 : 0.0);
  }
}

void CrossFade::applyOpacity(qreal secondOpacity) {
  setOpacity(_first, 1.0 - secondOpacity);
  setOpacity(_second, secondOpacity);
}

}  // namespace lumra::core::ui
