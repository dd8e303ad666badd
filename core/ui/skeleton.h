#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace lumra::core::ui {

// A loading placeholder with the shape of a text in a font: a shimmering block.
class Skeleton : public QWidget {
  Q_OBJECT
 public:
  explicit Skeleton(const QString& text, const QFont& font, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QString _text;
  QVariantAnimation _shimmer;
};

}  // namespace lumra::core::ui
