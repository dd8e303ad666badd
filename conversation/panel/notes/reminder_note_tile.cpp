/*
 * Shows one reminder as an editable text with its due time running on behind it. The text lives in
 * the editor, while the record is read through a holder of the repository, whose changes refresh
 * visibility and due time. The due time is drawn by a label laid over the field, so every change
 * of text, size or position has to pass through updateDueLine() to keep the two aligned. Saving
 * happens on focus loss and in the destructor, with _deleted blocking the latter.
 */
#include "conversation/panel/notes/reminder_note_tile.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "conversation/panel/notes/note_field_icon.h"
#include "conversation/panel/notes/note_tile_style.h"
#include "conversation/text_fields/note_text_field.h"
#include "conversation/text_fields/unfocuser.h"
#include "core/errors.h"
#include "core/fire_and_forget.h"
#include "core/ui/cross_fade.h"
#include "core/utils/utils.h"

namespace lumra::conversation {

namespace {
constexpr int kBelowDueLine = 12;
}  // namespace

// _reminder is a reference to the repository's holder, not a copy, so the tile must not outlive
// it.
ReminderNoteTile::ReminderNoteTile(features::RemindersRepository& reminders, qint64 reminderId,
                                   QWidget* parent)
    : QWidget(parent),
      _reminders(reminders),
      _reminderId(reminderId),
      _reminder(reminders.reminders()[reminderId]) {
  _trailing = new core::ui::CrossFade(this);
  _trailing->setDuration(kNoteFadeMs);
  _delete = new NoteFieldIcon(
      QStringLiteral("x-lg"),
      [this] {
        core::fireAndForget(onReminderDeletePressed(), "ReminderNoteTile.onReminderDeletePressed");
      },
      false);
  _trailing->setChildren(new NoteFieldIcon(QStringLiteral("alarm"), {}, true), _delete, false);

  _field = new NoteTextField(noteTextFont(), _trailing, this);
  auto& editor = _field->editor();
  applyNoteTextColor(editor);
  editor.setPlainText(_reminder.value() ? _reminder.value()->text : QString());
  new Unfocuser(&editor);
  editor.installEventFilter(this);
  editor.viewport()->installEventFilter(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(_field);

  // Drawn over the field with its text made invisible, so " on " and the time follow the text.
  _dueLine = new QLabel(this);
  // The label covers the editor; without this attribute it would take the clicks meant for the
  // text.
  _dueLine->setAttribute(Qt::WA_TransparentForMouseEvents);
  _dueLine->setTextFormat(Qt::RichText);
  _dueLine->setWordWrap(true);
  _dueLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  _dueLine->setFont(noteTextFont());
  // Connected only now that _dueLine exists, since the setPlainText() call above would otherwise
  // reach updateDueLine() with a null label.
  connect(&editor, &QPlainTextEdit::textChanged, this, [this] { updateDueLine(); });
  _subscription = _reminder.listen([this](const auto&) { updateRecord(); });
  updateRecord();
}

ReminderNoteTile::~ReminderNoteTile() {
  // Removing the filters first keeps a focus loss during teardown from saving as well; the line
  // below decides alone whether to save.
  _field->editor().removeEventFilter(this);
  _field->editor().viewport()->removeEventFilter(this);
  if (!_deleted) _saveNote();
}

// The editor's text is left alone when the record changes, so an update from elsewhere does not
// overwrite typing.
void ReminderNoteTile::updateRecord() {
  setVisible(_reminder.value().has_value());
  updateDueLine();
}

void ReminderNoteTile::updateDueLine() {
  const auto& reminder = _reminder.value();
  if (!reminder) return;
  const QString light = QColor::fromRgba(kNoteTextColor).name();
  // The invisible copy must wrap like the editor's text, hence the escaping and the <br> for each
  // newline. All four values go into one arg() call because chained calls would also replace a
  // "%2" typed by the user.
  _dueLine->setText(QStringLiteral("<span style=\"color: transparent\">%1</span>"
                                   "<span style=\"color: %2\"> on </span>"
                                   "<span style=\"color: %3\">%4</span>")
                        .arg(_field->editor().toPlainText().toHtmlEscaped().replace('\n', "<br>"),
                             light, QColor::fromRgba(kDueTimeColor).name(),
                             core::Utils::getReminderTileTime(reminder->date).toHtmlEscaped()));
  const auto* text = _field->editor().viewport();
  const int width = text->width();
  // QRect::bottom() is top + height - 1, hence the + 1 below: a label at y = 8 and 40 px high ends
  // at 47, which gives a minimum height of 60.
  _dueLine->setGeometry(
      QRect(text->mapTo(this, QPoint(0, 0)), QSize(width, _dueLine->heightForWidth(width))));
  // The due time may wrap below the field's own text: the tile grows to hold it.
  setMinimumHeight(_dueLine->geometry().bottom() + 1 + kBelowDueLine);
  _dueLine->raise();
}

void ReminderNoteTile::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateDueLine();
}

void ReminderNoteTile::_saveNote() {
  const QString text = _field->editor().toPlainText().trimmed();
  if (text.isEmpty()) return;
  core::fireAndForget(_reminders.updateReminder(_reminderId, text), "ReminderNoteTile._saveNote");
}

QCoro::Task<> ReminderNoteTile::onReminderDeletePressed() {
  if (_deleted) co_return;
  // Copied into the coroutine, because the holder may change while the deletion is pending.
  const auto reminder = _reminder.value();
  if (!reminder) throw core::StateError("Reminder is null");
  // Set before the await, so a second press returns early and a tile destroyed meanwhile does not
  // save the reminder being deleted.
  _deleted = true;
  co_await _reminders.deleteReminder(*reminder);
}

bool ReminderNoteTile::eventFilter(QObject* watched, QEvent* event) {
  auto& editor = _field->editor();
  if (watched == &editor && event->type() == QEvent::FocusOut) _saveNote();
  // The text can move or narrow inside a tile that keeps its size (the icons beside it grow).
  if ((watched == &editor && event->type() == QEvent::Move) ||
      (watched == editor.viewport() && event->type() == QEvent::Resize))
    updateDueLine();
  return false;
}

void ReminderNoteTile::enterEvent(QEnterEvent*) {
  _trailing->setShowsSecond(true);
}

void ReminderNoteTile::leaveEvent(QEvent*) {
  _trailing->setShowsSecond(false);
}

}  // namespace lumra::conversation
