#pragma once

#include <QCoroTask>
#include <QLabel>
#include <QWidget>

#include "features/reminders/reminders_repository.h"

namespace lumra::core::ui {
class CrossFade;
}

namespace lumra::conversation {

class NoteTextField;
class NoteFieldIcon;

// One of a person's reminders, its text edited in place and followed by " on " and its due
// time. Leaving the field saves a non-blank text (a blank one keeps the stored text), and so
// does going away unless the reminder was deleted here. Shows nothing while the reminder is
// unknown. GUI thread only.
class ReminderNoteTile final : public QWidget {
  Q_OBJECT
 public:
  static constexpr QRgb kDueTimeColor = 0xFF2C77B0;

  ReminderNoteTile(features::RemindersRepository& reminders, qint64 reminderId,
                   QWidget* parent = nullptr);
  ~ReminderNoteTile() override;

  qint64 reminderId() const { return _reminderId; }
  NoteTextField& field() { return *_field; }
  // The line over the field that ends the text with its due time.
  QLabel& dueLine() { return *_dueLine; }
  NoteFieldIcon& deleteIcon() { return *_delete; }

  // The reminder left the list: going away saves nothing.
  void discardWithoutSaving() { _deleted = true; }
  // Deletes the reminder, once per tile; fails with "Reminder is null" while it is unknown.
  QCoro::Task<> onReminderDeletePressed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _saveNote();
  void updateRecord();
  void updateDueLine();

  features::RemindersRepository& _reminders;
  qint64 _reminderId;
  features::RemindersRepository::Reminders::Holder& _reminder;
  NoteTextField* _field = nullptr;
  core::ui::CrossFade* _trailing = nullptr;
  NoteFieldIcon* _delete = nullptr;
  QLabel* _dueLine = nullptr;
  bool _deleted = false;
  core::Subscription _subscription;
};

}  // namespace lumra::conversation
