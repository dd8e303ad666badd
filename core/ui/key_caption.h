#pragma once

#include <QPainter>
#include <QWidget>

namespace lumra::core::ui {

// A keyboard key drawn as a small key cap ("⌘", "K", "Esc").
class KeyCaption : public QWidget {
  Q_OBJECT
 public:
  explicit KeyCaption(const QString& key, int minimumWidth = 0, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  // For lists that paint their rows: the same cap, drawn into `box`.
  static QFont capFont();
  static QSize capSize(const QString& key, int minimumWidth = 0);
  static void paintCap(QPainter& painter, const QRectF& box, const QString& key);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _key;
  int _minimumWidth;
};

}  // namespace lumra::core::ui
