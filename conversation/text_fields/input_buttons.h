#pragma once

#include <QAbstractButton>
#include <QDateTime>
#include <functional>
#include <optional>

#include "core/chat_model/enums.h"
#include "core/events/app_event.h"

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

// The send area beside a chat's input: a SendMessageButton, or in send-later mode a
// SendMessageLaterButton with the mode's time, whose "Send Now" sends at once. A new button is
// built only when what it shows changes, so a press in progress survives other redraws.
class SendView final : public QWidget {
  Q_OBJECT
 public:
  SendView(std::function<void()> onSend, std::function<void()> onSendLater,
           QWidget* parent = nullptr);

  void setState(bool enabled, const std::optional<core::EnableSendLaterMessageMode>& mode);
  QWidget* button() const { return _button; }

 private:
  struct Shown {
    bool enabled = false;
    std::optional<QDateTime> sendAt;
    std::optional<core::SendLaterMessageType> type;
    bool operator==(const Shown&) const = default;
  };

  std::function<void()> _onSend;
  std::function<void()> _onSendLater;
  Shown _shown;
  QWidget* _button = nullptr;
};

}  // namespace lumra::conversation
