#pragma once

#include <QVBoxLayout>
#include <QWidget>

namespace lumra::core::ui {

// A bordered surface in the card colour; content goes into its padded vertical layout.
class Card : public QWidget {
  Q_OBJECT
 public:
  explicit Card(QWidget* parent = nullptr);
  QVBoxLayout* body() const { return _body; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVBoxLayout* _body;
};

}  // namespace lumra::core::ui
