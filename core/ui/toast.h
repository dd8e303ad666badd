#pragma once

#include <QTimer>
#include <QWidget>
#include <chrono>

namespace lumra::core::ui {

enum class ToastPlacement { topLeft, topCenter, topRight, bottomLeft, bottomCenter, bottomRight };

// The kit's defaults; screens show their failures for the shorter time.
inline constexpr ToastPlacement kToastPlacement = ToastPlacement::bottomRight;
inline constexpr std::chrono::milliseconds kToastDuration{5000};
inline constexpr std::chrono::milliseconds kFailureToastDuration{2000};

struct ToastOptions {
  ToastPlacement placement = kToastPlacement;
  std::chrono::milliseconds duration = kToastDuration;
};

// A card that floats in a corner (or edge centre) of its window for a while. Toasts in the
// same place stack, the newest nearest the edge.
class Toast : public QWidget {
  Q_OBJECT
 public:
  // Shows `content` in a toast over the window of `origin`.
  static Toast* show(QWidget* origin, QWidget* content, ToastOptions options = {});
  // A toast with a title and, when given, a muted text below it.
  static Toast* showMessage(QWidget* origin, const QString& title, const QString& text = {},
                            ToastOptions options = {});

  ToastPlacement placement() const { return _options.placement; }
  std::chrono::milliseconds duration() const { return _options.duration; }
  void dismiss();
  QRect surfaceRect() const;
  static int shadowMargin();

  // A toast built without a window, for previews and composition.
  Toast(QWidget* content, ToastOptions options, QWidget* parent);

 Q_SIGNALS:
  void dismissed();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ToastOptions _options;
  QTimer _timer;
  bool _dismissed = false;
};

// A toast of a title and an optional text.
QWidget* toastMessage(const QString& title, const QString& text);

}  // namespace lumra::core::ui
