#pragma once

#include <QWidget>
#include <functional>

namespace lumra::core::ui {

// Builds its content from whether the pointer is over it, rebuilding only when that changes.
class HoverWidget : public QWidget {
  Q_OBJECT
 public:
  using Builder = std::function<QWidget*(bool hovered)>;

  explicit HoverWidget(Builder builder, QWidget* parent = nullptr);
  bool isHovered() const { return _hovered; }
  QWidget* content() const { return _content; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void setHovered(bool hovered);
  void rebuild();

  Builder _builder;
  bool _hovered = false;
  QWidget* _content = nullptr;
};

}  // namespace lumra::core::ui
