#pragma once

#include <QAbstractButton>
#include <functional>

#include "conversation/chat/opacity_fade.h"

namespace lumra::conversation {

// "add contact" beside the title of a chat known only by a phone number or an e-mail address.
// Pressed, it fades to nothing and stays gone while the header keeps showing a badge.
class AddContactBadge final : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kFadeMs = 100;
  static constexpr QRgb kFill = 0xFF14532D;

  explicit AddContactBadge(std::function<void()> onPressed, QWidget* parent = nullptr);

  bool pressed() const { return _pressed; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void press();

  std::function<void()> _onPressed;
  bool _pressed = false;
  OpacityFade _fade{*this, kFadeMs, 1};
};

}  // namespace lumra::conversation
