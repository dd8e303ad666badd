#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>

namespace lumra::core::ui {

inline constexpr std::chrono::milliseconds kTooltipWait{500};

// The small inverted label of a tooltip.
class TooltipBubble : public QWidget {
  Q_OBJECT
 public:
  explicit TooltipBubble(const QString& text, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _text;
};

// Shows a bubble above `target` once the pointer has rested on it for the wait time; leaving
// or pressing hides it. Lives as long as the target.
class Tooltip : public QObject {
  Q_OBJECT
 public:
  static Tooltip* attach(QWidget* target, const QString& text,
                         std::chrono::milliseconds wait = kTooltipWait);
  ~Tooltip() override { hideNow(); }

  void setText(const QString& text);
  void showNow();
  void hideNow();
  bool isShown() const { return _bubble != nullptr; }

  // The bubble's top-left corner for a bubble of `size` centred over `target` (window
  // coordinates), below it when there is no room above, kept inside the window.
  static QPoint bubblePosition(QRect target, QSize size, QSize window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Tooltip(QWidget* target, const QString& text, std::chrono::milliseconds wait);

  QWidget* _target;
  QString _text;
  QTimer _wait;
  QPointer<TooltipBubble> _bubble;
};

}  // namespace lumra::core::ui
