#pragma once

#include <QWidget>

#include "core/ui/looping_animation.h"

namespace lumra::core::ui {

// A small spinning arc for work of unknown length; it turns only while visible.
class ProgressIndicator final : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressIndicator(int size = 16, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {_size, _size}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int _size;
  LoopingAnimation* _turn;
};

}  // namespace lumra::core::ui
