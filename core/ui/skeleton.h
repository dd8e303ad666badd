#pragma once

#include <QWidget>

#include "core/ui/looping_animation.h"

namespace lumra::core::ui {

// A loading placeholder with the shape of a text in a font: a shimmering block.
class Skeleton : public QWidget {
  Q_OBJECT
 public:
  explicit Skeleton(const QString& text, const QFont& font, QWidget* parent = nullptr);
  QSize sizeHint() const override;

  // The block over `box`, its shine at `progress` (0..1) of a sweep; also for painted rows.
  static void paint(QPainter& painter, const QRectF& box, qreal progress);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _text;
  LoopingAnimation* _shimmer;
};

}  // namespace lumra::core::ui
