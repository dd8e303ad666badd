#pragma once

#include <QTimer>
#include <QWidget>

namespace lumra::core::ui {

// A small spinning arc for work of unknown length; it turns only while visible.
class ProgressIndicator final : public QWidget {
 public:
  explicit ProgressIndicator(int size = 16, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {_size, _size}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  int _size;
  int _angle = 0;
  QTimer _timer;
};

}  // namespace lumra::core::ui
