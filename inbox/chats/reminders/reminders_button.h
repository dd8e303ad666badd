#pragma once

#include <QPointer>
#include <QWidget>

#include "core/observable.h"
#include "core/ui/popover.h"
#include "inbox/chats/reminders/reminders_panel_services.h"

namespace lumra::core::ui {
class Button;
}  // namespace lumra::core::ui

namespace lumra::inbox {

// The bell of the home screen's header: a badge with the number of due reminders ("99+" from
// 100 on), and the reminders panel while it is open.
class RemindersButton : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kIconSize = 18;

  explicit RemindersButton(RemindersPanelServices services, QWidget* parent = nullptr);

  core::ui::Button* button() const { return _button; }
  // The badge's text; empty while nothing is due.
  QString badgeText() const;
  bool isPanelOpen() const { return _panel != nullptr; }
  core::ui::Popover* panel() const { return _panel; }

 private:
  class Badge;

  void openPanel();
  void updateIcon();
  void updateBadge();

  RemindersPanelServices _services;
  core::ui::Button* _button;
  Badge* _badge;
  QPointer<core::ui::Popover> _panel;
  core::Subscription _due;
};

}  // namespace lumra::inbox
