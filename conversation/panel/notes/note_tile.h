#pragma once

#include <QLabel>
#include <QWidget>
#include <functional>

#include "features/notes/note_entity.h"

namespace lumra::core::ui {
class CrossFade;
}

namespace lumra::conversation {

class NoteTextField;
class NoteFieldIcon;

// When a note was written: "HH:mm" on the day of `now`, "MMM d" earlier that year, else the
// system's medium date. Local time, English month names.
QString noteDateString(const QDateTime& createdAt, const QDateTime& now,
                       const QString& mediumDatePattern);

// One note, edited in place: leaving the field hands its trimmed text to `onChanged` every time,
// changed or not; under the pointer its date gives way to a delete icon. Saves nothing when it
// goes away. GUI thread only.
class NoteTile final : public QWidget {
  Q_OBJECT
 public:
  NoteTile(features::NoteEntity note, const QString& mediumDatePattern,
           std::function<void(QString text)> onChanged, std::function<void()> onDelete,
           QWidget* parent = nullptr);
  ~NoteTile() override;

  const features::NoteEntity& note() const { return _note; }
  NoteTextField& field() { return *_field; }
  QLabel& dateLabel() { return *_date; }
  NoteFieldIcon& deleteIcon() { return *_delete; }
  bool isHovered() const { return _hovered; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void setHovered(bool hovered);

  features::NoteEntity _note;
  std::function<void(QString)> _onChanged;
  NoteTextField* _field = nullptr;
  core::ui::CrossFade* _trailing = nullptr;
  QLabel* _date = nullptr;
  NoteFieldIcon* _delete = nullptr;
  bool _hovered = false;
};

}  // namespace lumra::conversation
