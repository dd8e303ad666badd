#pragma once

#include <QVariantAnimation>
#include <chrono>

class QWidget;

namespace lumra::core::ui {

// A progress from 0 to 1 that repeats every `period` and repaints `widget` at each step,
// running only while the widget is visible.
class LoopingAnimation final : public QVariantAnimation {
 public:
  LoopingAnimation(QWidget* widget, std::chrono::milliseconds period);

  qreal progress() const { return currentValue().toReal(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace lumra::core::ui
