#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

#include "core/chat_model/enums.h"

namespace lumra::core::ui {

// A messenger's mark drawn from the icon font, in `color` (the foreground when none).
class RawMessengerIcon final : public QWidget {
 public:
  RawMessengerIcon(MessengerId messenger, std::optional<QColor> color, int size,
                   QWidget* parent = nullptr);

  QSize sizeHint() const override { return {_size, _size}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  MessengerId _messenger;
  QColor _color;
  int _size;
};

}  // namespace lumra::core::ui
