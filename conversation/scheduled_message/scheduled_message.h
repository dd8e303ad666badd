#pragma once

#include <QWidget>

#include "conversation/scheduled_message/scheduled_message_wm.h"
#include "core/ui/menu.h"

namespace lumra::core::ui {
class Button;
class ContextMenu;
}  // namespace lumra::core::ui

namespace lumra::conversation {

class MessageEditableContent;
class ScheduledMessageTimeWidget;

// The bubble of one scheduled message, drawn as the user's own message: the text (or its
// editor), when it goes out or that it failed, and a menu with "Edit", "Delete" and
// "Send Now" while not editing. GUI thread only.
class ScheduledMessage final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kInset = 20;
  static constexpr int kGap = 8;

  ScheduledMessage(ConversationServices& services, core::SendLaterMessageEntity sendLaterMessage,
                   QWidget* parent = nullptr);
  ~ScheduledMessage() override;

  ScheduledMessageWm& wm() { return _wm; }
  core::ui::ContextMenu& contextMenu() { return *_menu; }
  MessageEditableContent& content() { return *_content; }
  // Null for a failed message.
  ScheduledMessageTimeWidget* timeButton() const { return _time; }
  // Null while not editing.
  core::ui::Button* saveButton() const { return _save; }

 private:
  void build();
  QWidget* buildTrailing(QWidget* parent);
  std::vector<core::ui::MenuItem> menuItems();

  ConversationServices& _services;
  ScheduledMessageWm _wm;
  core::ui::ContextMenu* _menu = nullptr;
  MessageEditableContent* _content = nullptr;
  ScheduledMessageTimeWidget* _time = nullptr;
  core::ui::Button* _save = nullptr;
  core::Subscription _editingSubscription;
  core::Subscription _textSubscription;
};

}  // namespace lumra::conversation
