/*
 * Shows the cached log output as a list of cleaned entries, or a "No logs" label while there are
 * none. The constructor subscribes to the output's stream and fills the list from the entries
 * already held, both through showEntries. That method compares the number of entries with the rows
 * in the model to decide between appending and rebuilding.
 */
#include "inbox/realtime_log/realtime_logs_list.h"

#include <QLabel>
#include <QListView>
#include <QPropertyAnimation>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>

#include "core/ui/text_style.h"
#include "core/ui/theme.h"
#include "inbox/realtime_log/log_entries_view.h"

namespace lumra::inbox {

QString cleanLogEntry(QString entry) {
  // Matches the colour codes without their escape character, which is removed separately below:
  // ESC[38;5;12mHello ESC[0m becomes "Hello" once trimmed.
  static const QRegularExpression colourCode(QStringLiteral("\\[\\d+(?:;\\d+)*m"));
  entry.remove(colourCode);
  entry.remove(QChar(u'─'));
  entry.remove(QChar(27));
  for (const QChar frame : {QChar(u'┌'), QChar(u'│'), QChar(u'└')}) entry.remove(frame);
  entry.remove(QStringLiteral("├┄┄┄┄┄┄┄┄┄"));
  // Trimming comes last, because removing the frame characters can expose spaces at the ends.
  return entry.trimmed();
}

RealtimeLogsList::RealtimeLogsList(core::CachedOutput& output, QWidget* parent)
    : QWidget(parent) {
  const auto& theme = core::ui::appTheme();
  // The entries keep clear of the window's edges; a stacked layout alone ignores its margins.
  auto* frame = new QVBoxLayout(this);
  const int margin = theme.spacingPx(4);
  frame->setContentsMargins(margin, margin, margin, margin);
  _stack = new QStackedLayout;
  frame->addLayout(_stack);
  _empty = core::ui::makeLabel(QStringLiteral("No logs"), core::ui::TextSize::sm,
                               theme.colors.mutedForeground, this);
  _empty->setAlignment(Qt::AlignCenter);
  _stack->addWidget(_empty);

  _list = new LogEntriesView(this);
  _model = new QStringListModel(this);
  _list->setModel(_model);
  _list->setFrameShape(QFrame::NoFrame);
  _list->setWordWrap(true);
  _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Entries can wrap over many lines, so scrolling goes by pixels rather than by whole rows.
  _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  _list->setFont(theme.typography.monoFont(core::ui::TextSize::xs));
  _stack->addWidget(_list);
  // Focus given to this widget goes to the list, where the copy key is handled.
  setFocusProxy(_list);

  _entries = output.stream().listen([this](const QStringList& entries) { showEntries(entries); });
  showEntries(output.entries());
  // After the first frame, when the rows have their heights.
  QTimer::singleShot(0, this, [this] { scrollToEnd(); });
}

QStringList RealtimeLogsList::rows() const { return _model->stringList(); }

void RealtimeLogsList::showEntries(const QStringList& entries) {
  const int shown = _model->rowCount();
  // The output only ever appends: clean just the new entries.
  if (entries.size() >= shown) {
    // With 3 rows shown and 5 entries, two rows are inserted at 3, and rows 3 and 4 are filled.
    // Equal counts change nothing.
    _model->insertRows(shown, entries.size() - shown);
    for (int row = shown; row < entries.size(); ++row)
      _model->setData(_model->index(row), cleanLogEntry(entries[row]));
  } else {
    QStringList cleaned;
    for (const auto& entry : entries) cleaned << cleanLogEntry(entry);
    // Fewer entries than rows means the output was replaced; the model resets, and the list drops
    // its selection with it.
    _model->setStringList(cleaned);
  }
  _stack->setCurrentWidget(entries.isEmpty() ? static_cast<QWidget*>(_empty) : _list);
}

void RealtimeLogsList::scrollToEnd() {
  auto* bar = _list->verticalScrollBar();
  if (bar->maximum() <= bar->value()) return;
  // Without a start value the animation begins at the bar's current position. The end is fixed
  // here, so entries that arrive during the scroll do not extend it.
  auto* scroll = new QPropertyAnimation(bar, "value", this);
  scroll->setDuration(kScrollMs);
  scroll->setEasingCurve(QEasingCurve::InOutCubic);
  scroll->setEndValue(bar->maximum());
  scroll->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace lumra::inbox
