#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

#include "core/chat_model/enums.h"

namespace lumra::core::ui {

// A messenger's mark drawn from the icon font, in `color` (the muted text colour when none).
// The unknown messenger draws nothing.
class RawMessengerIcon final : public QWidget {
 public:
  RawMessengerIcon(MessengerId messenger, std::optional<QColor> color, int size,
                   QWidget* parent = nullptr);

  QSize sizeHint() const override { return {_size, _size}; }

  // The same mark painted into `rect` by any painter (list rows, tab items).
  static void paint(QPainter& painter, const QRectF& rect, MessengerId messenger,
                    std::optional<QColor> color = std::nullopt);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  MessengerId _messenger;
  std::optional<QColor> _color;
  int _size;
};

}  // namespace lumra::core::ui
