#pragma once

#include <QCoroTask>
#include <QWidget>
#include <vector>

#include "core/observable.h"
#include "inbox/chats/reminders/reminders_panel_services.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace lumra::core::ui {
class Popover;
}

namespace lumra::inbox {

class ReminderNotificationTile;

// The reminders panel: a header with the number of due reminders and one tile per due
// reminder, latest due first. It follows the due list, each listed reminder and its person.
class RemindersView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxWidth = 300;
  static constexpr int kMaxHeight = 400;

  explicit RemindersView(RemindersPanelServices services, QWidget* parent = nullptr);

  // Opens the panel in a popover under `anchor`; the popover's `dismissed` tells when it closed.
  static core::ui::Popover* show(QWidget* anchor, RemindersPanelServices services);

  QLabel* countLabel() const { return _count; }
  QLabel* hintLabel() const { return _hint; }
  QScrollArea* list() const { return _scroll; }
  std::vector<ReminderNotificationTile*> tiles() const;

 private:
  void scheduleRebuild();
  void rebuild();
  void onReminderPressed(const features::ReminderEntity& reminder);

  RemindersPanelServices _services;
  QLabel* _count;
  QLabel* _hint;
  QScrollArea* _scroll;
  QWidget* _list = nullptr;
  bool _rebuildPending = false;
  core::Subscription _due;
  std::vector<core::Subscription> _entries;
};

// Opens the chat with the reminder's person: the person's one-person chat in their first
// messenger when there is one, else a new compose chat to them. Does nothing for an unknown
// person or one without a messenger account.
QCoro::Task<> openReminderChat(RemindersPanelServices services, features::ReminderEntity reminder);

}  // namespace lumra::inbox
