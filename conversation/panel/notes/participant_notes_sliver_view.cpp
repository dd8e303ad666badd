/*
 * Shows a person's notes and reminders under a field for new notes, and turns user actions into
 * calls on _wm. Data comes back through the controller: each change runs updateList(), which
 * matches items to existing tiles by key, builds what is new and drops what is gone. Paging is
 * driven from two sides, by scrolling and by a check queued after each update that leaves the
 * controller idle. The constructor must subscribe and initialise _wm before asking for the first
 * page, and the destructor stores the draft before disposing of it.
 */
#include "conversation/panel/notes/participant_notes_sliver_view.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "conversation/panel/notes/note_tile.h"
#include "conversation/panel/notes/note_tile_style.h"
#include "conversation/panel/notes/reminder_note_tile.h"
#include "conversation/text_fields/plain_text_field.h"
#include "core/fire_and_forget.h"
#include "core/ui/progress_indicator.h"
#include "core/ui/theme.h"
#include "core/ui/widget_opacity.h"

namespace lumra::conversation {

namespace {

constexpr int kNoteMinLines = 2;
constexpr int kNoteMaxLines = 4;
constexpr int kListGap = 20;
// How far below the visible part the list's end may be when the next page is asked for.
constexpr int kPrefetchPx = 400;

// Finds the nearest scroll area among the ancestors, or null when the widget sits in none; callers
// then go without scroll-driven paging.
QScrollArea* enclosingScrollArea(QWidget* widget) {
  for (auto* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(parent)) return area;
  return nullptr;
}

}  // namespace

ParticipantNotesSliverView::ParticipantNotesSliverView(ConversationServices& services,
                                                       qint64 participantId, QWidget* parent)
    : QWidget(parent), _services(services), _wm(services.notes, services.reminders, participantId) {
  const auto& theme = core::ui::appTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* title = new QLabel(QStringLiteral("Notes"), this);
  title->setFont(theme.typography.font(core::ui::TextSize::sm));
  column->addWidget(title);
  column->addSpacing(theme.spacingPx(2));
  column->addWidget(buildNewNoteField());
  column->addSpacing(kListGap);

  _listArea = new QWidget(this);
  auto* area = new QVBoxLayout(_listArea);
  area->setContentsMargins(0, 0, 0, 0);
  area->setSpacing(0);
  column->addWidget(_listArea);
  _list = new QWidget(_listArea);
  auto* rows = new QVBoxLayout(_list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  area->addWidget(_list);
  _loading = new core::ui::ProgressIndicator(20, _listArea);
  area->addWidget(_loading, 0, Qt::AlignHCenter);
  _error = new QLabel(kErrorText, _listArea);
  _error->setAlignment(Qt::AlignCenter);
  _error->setFont(theme.typography.font(core::ui::TextSize::sm));
  area->addWidget(_error);
  _stateFade.setDuration(kStateFadeMs);
  _stateFade.setStartValue(0.0);
  _stateFade.setEndValue(1.0);
  connect(&_stateFade, &QVariantAnimation::valueChanged, this, [this](const QVariant& opacity) {
    core::ui::setWidgetOpacity(_listArea, opacity.toReal());
  });

  // The listener is in place before init() starts any loading, and the first page is requested
  // only after init() has given the controller its page loader.
  _listSubscription = _wm.controller().listen([this] { updateList(); });
  _wm.init();
  updateList();
  _wm.controller().requestNextPage();
}

ParticipantNotesSliverView::~ParticipantNotesSliverView() {
  // The draft is stored while _wm is still usable. The list is then unsubscribed before dispose(),
  // so no controller change rebuilds tiles in a view that is going away.
  _newNote->removeEventFilter(this);
  createNote();
  _listSubscription.cancel();
  _wm.dispose();
}

QWidget* ParticipantNotesSliverView::buildNewNoteField() {
  const auto& theme = core::ui::appTheme();
  auto* frame = new QFrame(this);
  frame->setObjectName(QStringLiteral("newNoteFrame"));
  // The object name in the selector keeps the border on this frame; a bare rule would also apply
  // to the editor inside it.
  frame->setStyleSheet(
      QStringLiteral("#newNoteFrame { border: 1px solid %1; border-radius: %2px; }")
          .arg(theme.colors.border.name())
          .arg(theme.radiusMd()));
  auto* inset = new QVBoxLayout(frame);
  inset->setContentsMargins(theme.spacingPx(3), theme.spacingPx(2), theme.spacingPx(3),
                            theme.spacingPx(2));
  _newNote = new QPlainTextEdit(frame);
  applyPlainTextFieldStyle(*_newNote, noteTextFont());
  _newNote->setPlaceholderText(kPlaceholder);
  _newNote->installEventFilter(this);
  // The length limit runs first, so that the height is fitted to the text that remains.
  connect(_newNote, &QPlainTextEdit::textChanged, this, [this] {
    enforcePlainTextMaxLength(*_newNote, kMaxNoteLength);
    fitPlainTextHeight(*_newNote, kNoteMinLines, kNoteMaxLines);
  });
  // The connection above reacts only to changes, so the empty field needs its first height set
  // here.
  fitPlainTextHeight(*_newNote, kNoteMinLines, kNoteMaxLines);
  inset->addWidget(_newNote);
  return frame;
}

void ParticipantNotesSliverView::createNote() {
  const QString text = _newNote->toPlainText().trimmed();
  _newNote->clearFocus();
  if (text.isEmpty()) return;
  // Emptying the field before the store starts keeps a later call, such as the one in the
  // destructor, from adding the same text twice.
  _newNote->clear();
  core::fireAndForget(_wm.createNote(text), "ParticipantNotesWm.createNote");
}

bool ParticipantNotesSliverView::eventFilter(QObject* watched, QEvent* event) {
  if (watched != _newNote || event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Escape) {
    _newNote->clearFocus();
    return true;
  }
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
  // Shift+Enter breaks the line instead of adding the note. Inserting through the cursor also
  // replaces selected text, as ordinary typing does.
  if (key->modifiers() & Qt::ShiftModifier) {
    _newNote->textCursor().insertText(QStringLiteral("\n"));
    return true;
  }
  // A held Return adds the note once: its repeats are swallowed here, so they neither add again
  // nor insert line breaks.
  if (key->modifiers() == Qt::NoModifier && !key->isAutoRepeat()) createNote();
  return true;
}

QList<QWidget*> ParticipantNotesSliverView::tiles() const {
  QList<QWidget*> tiles;
  auto* rows = _list->layout();
  for (int i = 0; i < rows->count(); ++i) tiles << rows->itemAt(i)->widget();
  return tiles;
}

QWidget* ParticipantNotesSliverView::buildTile(const NoteItem& item) {
  // A reminder tile gets only the id and follows the repository's record itself, whereas a note
  // tile gets a copy of the note and reports back through callbacks.
  if (const auto* reminder = std::get_if<NoteItemReminder>(&item))
    return new ReminderNoteTile(_services.reminders, reminder->reminder.id, _list);
  const auto& note = std::get<NoteItemNote>(item).note;
  // By id, not by position: the tile's place in the list can change under it.
  return new NoteTile(
      note, _services.datePatterns.mediumDate,
      [this, id = note.id](QString text) {
        core::fireAndForget(_wm.updateNote(id, std::move(text)), "ParticipantNotesWm.updateNote");
      },
      [this, note] { core::fireAndForget(_wm.deleteNote(note), "ParticipantNotesWm.deleteNote"); },
      _list);
}

// Keeps the tiles of items still listed (and so their focus and typed text), in list order.
void ParticipantNotesSliverView::updateList() {
  auto& controller = _wm.controller();
  // Deleting a layout item leaves its widget alive, so this only clears the order. The tiles
  // themselves stay reachable through _tiles.
  auto* rows = static_cast<QVBoxLayout*>(_list->layout());
  while (rows->count() > 0) delete rows->takeAt(0);
  std::map<TileKey, QWidget*> kept;
  for (const auto& item : controller.items()) {
    // The flag keeps the two id ranges apart: note 7 becomes {false, 7} and reminder 7 becomes
    // {true, 7}.
    const TileKey key = std::visit(
        [](const auto& entry) -> TileKey {
          if constexpr (std::is_same_v<std::decay_t<decltype(entry)>, NoteItemNote>)
            return {false, entry.note.id};
          else
            return {true, entry.reminder.id};
        },
        item);
    // An item can be listed twice, for example a note added on creation and then returned by a
    // page. It gets one tile, at its first position.
    if (kept.contains(key)) continue;
    // Extracting takes the reused tile out of _tiles, so whatever is left there after the loop
    // belongs to items no longer listed.
    auto found = _tiles.extract(key);
    QWidget* tile = found ? found.mapped() : buildTile(item);
    kept.emplace(key, tile);
    rows->addWidget(tile);
  }
  // Later: the press that removed an entry may come from inside its tile.
  for (auto& [key, gone] : _tiles) {
    // Without this mark the tile's destructor would save its text to a reminder that has left the
    // list.
    if (auto* reminder = qobject_cast<ReminderNoteTile*>(gone)) reminder->discardWithoutSaving();
    gone->hide();
    gone->deleteLater();
  }
  _tiles = std::move(kept);

  const bool laterPageLoading = controller.isLoading() && !controller.items().empty();
  // An error outranks the other states, so a failed later page also hides the entries already
  // loaded.
  showState(controller.error()                                     ? ListState::error
            : controller.isLoading() && controller.items().empty() ? ListState::loading
                                                                   : ListState::items);
  _loading->setVisible(laterPageLoading);
  _error->setVisible(controller.error() != nullptr);
  _list->setVisible(controller.error() == nullptr);
  // Queued so that the new tiles can be laid out before the height is measured. A list too short
  // to scroll never emits valueChanged, so this check is what fetches its next page.
  if (!controller.isLoading())
    QMetaObject::invokeMethod(
        this, [this] { requestMoreWhenNearEnd(); }, Qt::QueuedConnection);
}

void ParticipantNotesSliverView::showState(ListState state) {
  // The new state is recorded even while hidden, but only a visible change fades in.
  if (std::exchange(_state, state) == state || !isVisible()) return;
  _stateFade.stop();
  core::ui::setWidgetOpacity(_listArea, 0.0);
  _stateFade.start();
}

void ParticipantNotesSliverView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The search waits for the first show, when the view normally sits in its final parent. The flag
  // prevents a second connection on later shows.
  if (std::exchange(_scrollConnected, true)) return;
  if (auto* area = enclosingScrollArea(this))
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { requestMoreWhenNearEnd(); });
}

void ParticipantNotesSliverView::requestMoreWhenNearEnd() {
  auto& controller = _wm.controller();
  if (controller.isLoading() || controller.error() || !controller.nextPageKey()) return;
  auto* area = enclosingScrollArea(this);
  if (!area) return;
  auto* viewport = area->viewport();
  // For a view 2000 px high placed at y = -1100 in a 600 px viewport, end is 900. That is 300 px
  // below the visible part, under the limit of 400, so the next page is requested.
  const int end = mapTo(viewport, QPoint(0, height())).y();
  if (end - viewport->height() < kPrefetchPx) controller.requestNextPage();
}

}  // namespace lumra::conversation
