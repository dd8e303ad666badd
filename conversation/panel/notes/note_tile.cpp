/*
 * Shows one stored note as an editable field with its date beside it. The constructor fills the
 * editor from the note, and the event filter hands the trimmed text to the callback on focus loss,
 * while the tile's own copy of the note stays as it was given. Hovering switches the trailing
 * cross-fade from the date to the delete icon.
 */
#include "conversation/panel/notes/note_tile.h"

#include <QEvent>
#include <QLocale>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "conversation/panel/notes/note_field_icon.h"
#include "conversation/panel/notes/note_tile_style.h"
#include "conversation/text_fields/note_text_field.h"
#include "conversation/text_fields/unfocuser.h"
#include "core/ui/cross_fade.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

QString noteDateString(const QDateTime& createdAt, const QDateTime& now,
                       const QString& mediumDatePattern) {
  static const QLocale english(QLocale::English, QLocale::UnitedStates);
  // Days are compared in local time, so a note written at 23:30 is no longer "today" an hour later
  // and shows its month and day.
  const QDateTime local = createdAt.toLocalTime();
  const QDate today = now.toLocalTime().date();
  if (local.date() == today) return english.toString(local, QStringLiteral("HH:mm"));
  // The calendar year decides, not the age: on 2 January, a note from 31 December takes the medium
  // date pattern.
  if (local.date().year() == today.year()) return english.toString(local, QStringLiteral("MMM d"));
  return english.toString(local, mediumDatePattern);
}

NoteTile::NoteTile(features::NoteEntity note, const QString& mediumDatePattern,
                   std::function<void(QString)> onChanged, std::function<void()> onDelete,
                   QWidget* parent)
    : QWidget(parent), _note(std::move(note)), _onChanged(std::move(onChanged)) {
  const auto& theme = core::ui::appTheme();
  _trailing = new core::ui::CrossFade(this);
  _trailing->setDuration(kNoteFadeMs);
  _date =
      new QLabel(noteDateString(_note.createdAt, QDateTime::currentDateTime(), mediumDatePattern));
  _date->setFont(theme.typography.font(core::ui::TextSize::xs));
  QPalette muted = _date->palette();
  muted.setColor(QPalette::WindowText, theme.colors.mutedForeground);
  _date->setPalette(muted);
  _delete = new NoteFieldIcon(QStringLiteral("x-lg"), std::move(onDelete), false);
  _trailing->setChildren(_date, _delete, false);

  _field = new NoteTextField(noteTextFont(), _trailing, this);
  applyNoteTextColor(_field->editor());
  _field->editor().setPlainText(_note.content);
  new Unfocuser(&_field->editor());
  _field->editor().installEventFilter(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(_field);
}

NoteTile::~NoteTile() {
  // From here on, a focus loss caused by the teardown no longer reaches the callback.
  _field->editor().removeEventFilter(this);
}

bool NoteTile::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &_field->editor() && event->type() == QEvent::FocusOut && _onChanged)
    _onChanged(_field->editor().toPlainText().trimmed());
  // The filter only observes; returning true would keep the editor from handling its own events.
  return false;
}

void NoteTile::enterEvent(QEnterEvent*) {
  setHovered(true);
}

void NoteTile::leaveEvent(QEvent*) {
  setHovered(false);
}

void NoteTile::setHovered(bool hovered) {
  _hovered = hovered;
  _trailing->setShowsSecond(hovered);
}

}  // namespace lumra::conversation
