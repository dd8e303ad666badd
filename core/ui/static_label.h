#pragma once

#include <QLabel>
#include <QStaticText>

namespace lumra::core::ui {

// A plain, one-line label whose text is laid out once and kept until its text or font changes;
// QLabel lays it out again on every paint, and message rows repaint on every scrolled frame.
// Word wrapping, rich text, margins or a frame fall back to QLabel's own painting.
class StaticLabel : public QLabel {
  Q_OBJECT
 public:
  explicit StaticLabel(const QString& text = {}, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QStaticText _laidOut;
  QFont _font;
};

}  // namespace lumra::core::ui
