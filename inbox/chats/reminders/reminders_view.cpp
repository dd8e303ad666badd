/*
 * Fills a popover with one tile for each due reminder that is loaded, or a hint when nothing is
 * due. A change of the due list, of a due reminder or of its person leads to `scheduleRebuild`,
 * and `rebuild` then replaces the whole list and follows the new entries. Pressing a tile runs
 * `openReminderChat`, which works without the view and reaches the rest of the app through events.
 */
#include "inbox/chats/reminders/reminders_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/events/app_event.h"
#include "core/fire_and_forget.h"
#include "core/ui/popover.h"
#include "core/ui/text_style.h"
#include "core/ui/theme.h"
#include "inbox/chats/reminders/reminder_notification_tile.h"

namespace lumra::inbox {

namespace {

constexpr int kTileSpacing = 16;
constexpr QPoint kPopoverOffset{16, 4};

// The reminder's person as the directory holds it now.
std::optional<core::ParticipantEntity> person(features::ParticipantsRepository& participants,
                                              const features::ReminderEntity& reminder) {
  // An id that yields no number has no entry to look up, and callers treat it like a person the
  // directory does not hold.
  const auto id = features::participantNumber(reminder.participantId);
  if (!id) return std::nullopt;
  return participants.participants().value(*id);
}

}  // namespace

RemindersView::RemindersView(RemindersPanelServices services, QWidget* parent)
    : QWidget(parent), _services(services) {
  using core::ui::TextSize;
  const auto& theme = core::ui::appTheme();
  // The full width: wrapped reminder texts would otherwise pick a narrow column of their own.
  setFixedWidth(kMaxWidth);
  setMaximumHeight(kMaxHeight);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(theme.spacingPx(3));

  auto* header = new QHBoxLayout;
  header->setSpacing(theme.spacingPx(2));
  header->addWidget(core::ui::makeLabel(QStringLiteral("Reminders"), TextSize::sm,
                                        theme.colors.foreground, this, QFont::Medium));
  _count = core::ui::makeLabel(QString(), TextSize::sm, theme.colors.mutedForeground, this);
  header->addWidget(_count);
  header->addStretch(1);
  layout->addLayout(header);

  _hint = core::ui::makeLabel(QStringLiteral("Press ⌘R to add a reminder"), TextSize::sm,
                              theme.colors.mutedForeground, this);
  layout->addWidget(_hint);

  _scroll = new QScrollArea(this);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setWidgetResizable(true);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->viewport()->setAutoFillBackground(false);
  layout->addWidget(_scroll);

  // Only the due list is followed for the view's whole life; the listeners on reminders and people
  // are renewed with each rebuild.
  _due = _services.reminders.dueReminderIds().listen(
      [this](const std::vector<qint64>&) { scheduleRebuild(); });
  rebuild();
}

core::ui::Popover* RemindersView::show(QWidget* anchor, RemindersPanelServices services) {
  return new core::ui::Popover(
      anchor, new RemindersView(services),
      {.align = core::ui::PopoverPlacement::Align::center, .offset = kPopoverOffset});
}

std::vector<ReminderNotificationTile*> RemindersView::tiles() const {
  if (!_list) return {};
  // The tiles are created with the list as parent, so a search of its direct children finds them,
  // and the layout is left out by its type.
  const auto found = _list->findChildren<ReminderNotificationTile*>(Qt::FindDirectChildrenOnly);
  return {found.begin(), found.end()};
}

// Coalesces the changes of one refresh (the due list, then each reminder) into one rebuild.
void RemindersView::scheduleRebuild() {
  if (_rebuildPending) return;
  _rebuildPending = true;
  // Queued, so the rebuild runs after the notifying call has returned and does not drop listeners
  // while one of them is being called. With `this` as context Qt discards the call if the view is
  // destroyed first.
  QMetaObject::invokeMethod(
      this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void RemindersView::rebuild() {
  // Reset first, so that a change arriving during the rebuild can schedule another one.
  _rebuildPending = false;
  // The listeners of the previous list go before new ones are added; otherwise they would pile up
  // and reminders no longer due would still cause rebuilds.
  _entries.clear();
  const std::vector<qint64> due = _services.reminders.dueReminderIds().value();
  _count->setText(due.empty() ? QString() : QString::number(due.size()));
  _count->setVisible(!due.empty());
  _hint->setVisible(due.empty());
  _scroll->setVisible(!due.empty());

  // The tile that was pressed may still be on the stack: its old list goes later.
  if (_list) _scroll->takeWidget()->deleteLater();
  _list = new QWidget;
  auto* column = new QVBoxLayout(_list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kTileSpacing);

  const auto follow = [this](auto& holder) {
    _entries.push_back(holder.listen([this](const auto&) { scheduleRebuild(); }));
  };
  for (const qint64 id : due) {
    auto& holder = _services.reminders.reminders()[id];
    // Followed before the check for a value: a due reminder that is not loaded yet gets no tile
    // now, but its arrival triggers a rebuild that adds it.
    follow(holder);
    if (!holder.value()) continue;
    // A copy, because the callbacks below keep it and may run after the holder has changed.
    const features::ReminderEntity reminder = *holder.value();
    // Following the person as well lets a late or changed name replace the one on the tile.
    if (const auto pid = features::participantNumber(reminder.participantId))
      follow(_services.participants.participants()[*pid]);
    const auto known = person(_services.participants, reminder);
    column->addWidget(new ReminderNotificationTile(
        reminder, known ? known->displayName : QStringLiteral("Unknown"),
        [this, reminder] {
          core::fireAndForget(_services.reminders.markReminderAsDone(reminder),
                              "RemindersRepository.markReminderAsDone");
        },
        [this, reminder] { onReminderPressed(reminder); }, _list));
  }
  // Takes the spare height, so that a short list keeps its tiles at the top instead of spreading
  // them.
  column->addStretch(1);
  // Set only once the layout is in place, as QScrollArea expects; the scroll area now owns the
  // list until `takeWidget` releases it.
  _scroll->setWidget(_list);
  // setWidget turns the fill on; the list shows the card beneath.
  _list->setAutoFillBackground(false);

  // Only as tall as the list at the panel's width, up to the card's height.
  const int header = _count->sizeHint().height() + layout()->spacing();
  // Wrapped labels make the height depend on the width, so it is asked for at the panel's fixed
  // width; the plain size hint could assume another wrapping.
  const int listHeight = _list->hasHeightForWidth() ? _list->heightForWidth(kMaxWidth)
                                                    : _list->sizeHint().height();
  // The header's share comes off the limit: with a 20 px label and 12 px spacing, the scroll area
  // may be at most kMaxHeight - 32 high, and a longer list scrolls.
  _scroll->setFixedHeight(qMin(listHeight, kMaxHeight - header));
  // From the inside out: the popover around the view can only fit it once the view has its new
  // size. In the constructor there is no parent yet.
  adjustSize();
  if (parentWidget()) parentWidget()->adjustSize();
}

void RemindersView::onReminderPressed(const features::ReminderEntity& reminder) {
  core::fireAndForget(openReminderChat(_services, reminder), "RemindersView.onReminderPressed");
}

// Both parameters are taken by value, since the coroutine can outlive the tile and the panel that
// started it.
QCoro::Task<> openReminderChat(RemindersPanelServices services, features::ReminderEntity reminder) {
  const auto found = person(services.participants, reminder);
  // Without a known person or a messenger id there is nothing to search by, so the press has no
  // effect.
  if (!found || found->messengerParticipantIds.empty()) co_return;
  // Only the first messenger id is searched, so a dialog under another id of the same person is
  // not looked for here.
  auto lookup =
      services.aggregator.findDialogWithSameParticipants({found->messengerParticipantIds.front()});
  const auto dialog = co_await std::move(lookup);
  // An existing chat is focused; without one, a compose chat with the person is requested instead.
  if (dialog) {
    services.appEvents.sendEvent(core::FocusChat(dialog->id()));
    co_return;
  }
  // The person may have been removed meanwhile.
  if (const auto still = person(services.participants, reminder))
    services.appEvents.sendEvent(core::CreateComposeChat(std::vector{*still}));
}

}  // namespace lumra::inbox
