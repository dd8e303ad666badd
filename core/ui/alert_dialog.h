#pragma once

#include <QLabel>
#include <functional>
#include <vector>

#include "core/ui/button.h"
#include "core/ui/overlay.h"

namespace lumra::core::ui {

// One button of an alert dialog. The dialog closes after `onPressed` (which may be empty),
// unless `closes` is false: then `onPressed` closes it when the answer is complete.
struct AlertDialogAction {
  QString label;
  ButtonVariant variant = ButtonVariant::primary;
  std::function<void()> onPressed{};
  bool closes = true;
};

// A modal question over the whole window: a title, a text, optional content and a row of
// buttons at the end. Escape closes it; presses beside the card do nothing, so only a button or
// Escape answers. It holds the keyboard while open and hands it back when it closes.
class AlertDialog final : public OverlayEntry {
  Q_OBJECT
 public:
  static constexpr int kWidth = 420;

  // Opens over the window that `origin` belongs to; `content` (may be null) goes between the
  // text and the buttons.
  static AlertDialog* open(QWidget* origin, const QString& title, const QString& text,
                           std::vector<AlertDialogAction> actions, QWidget* content = nullptr);

  QLabel& title() { return *_title; }
  QLabel& text() { return *_text; }
  const std::vector<Button*>& buttons() const { return _buttons; }
  // The button labelled `label`, or null.
  Button* button(const QString& label) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  AlertDialog(QWidget* origin, const QString& title, const QString& text,
              std::vector<AlertDialogAction> actions, QWidget* content);

  QLabel* _title = nullptr;
  QLabel* _text = nullptr;
  std::vector<Button*> _buttons;
};

}  // namespace lumra::core::ui
