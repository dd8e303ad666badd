#pragma once

#include <QWidget>

namespace lumra::core::ui {

// A keyboard key drawn as a small key cap ("⌘", "K", "Esc").
class KeyCaption : public QWidget {
  Q_OBJECT
 public:
  explicit KeyCaption(const QString& key, int minimumWidth = 0, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _key;
  int _minimumWidth;
};

}  // namespace lumra::core::ui
