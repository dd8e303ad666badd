#pragma once

#include <QAbstractButton>
#include <QDateTime>
#include <functional>

#include "core/chat_model/enums.h"

namespace lumra::core::ui {
class ContextMenu;
class Tooltip;
}  // namespace lumra::core::ui

namespace lumra::conversation {

// A compact borderless glyph button beside the message input; without a press callback it is
// disabled and drawn faint.
class InputIconButton : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kSize = 28;
  static constexpr int kGlyphSize = 16;

  InputIconButton(char32_t glyph, QString name, bool enabled, std::function<void()> onPressed,
                  QWidget* parent = nullptr);

  QSize sizeHint() const override { return {kSize, kSize}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  char32_t _glyph;
};

class SendMessageButton final : public InputIconButton {
  Q_OBJECT
 public:
  SendMessageButton(bool enabled, std::function<void()> onPressed, QWidget* parent = nullptr);
};

class AttachmentButton final : public InputIconButton {
  Q_OBJECT
 public:
  explicit AttachmentButton(std::function<void()> onPressed, QWidget* parent = nullptr);
};

// The send button of send-later mode: a clock whose tooltip names the time and whose context
// menu offers "Send Now" (only while the button is enabled).
class SendMessageLaterButton final : public QWidget {
  Q_OBJECT
 public:
  SendMessageLaterButton(bool enabled, std::function<void()> onPressed,
                         std::function<void()> onSendNow, QDateTime sendAt,
                         core::SendLaterMessageType type, QWidget* parent = nullptr);

  // "Send later at Mar 5 at 3:07 PM", with " (if no reply)" for that type.
  static QString tooltipText(const QDateTime& sendAt, core::SendLaterMessageType type);

  InputIconButton& button() { return *_button; }
  core::ui::ContextMenu& contextMenu() { return *_menu; }
  core::ui::Tooltip& tooltip() { return *_tooltip; }

 private:
  InputIconButton* _button;
  core::ui::ContextMenu* _menu;
  core::ui::Tooltip* _tooltip;
};

}  // namespace lumra::conversation
