#pragma once

#include <QAbstractButton>
#include <functional>

#include "core/assets/svg_pixmap_cache.h"

namespace lumra::inbox {

// The "+" at the end of the tab bar while there is no split inbox: starts creating one.
class AddSplitInboxMenuItem final : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kIconSize = 18;

  explicit AddSplitInboxMenuItem(std::function<void()> action, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {kIconSize + 12, 28}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool _hovered = false;
  core::SvgPixmapCache _pixmaps{{kIconSize, kIconSize}};
};

}  // namespace lumra::inbox
