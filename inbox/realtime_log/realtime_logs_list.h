#pragma once

#include <QString>
#include <QWidget>

#include "core/logging/cached_output.h"
#include "core/observable.h"
#include "inbox/realtime_log/log_entries_view.h"

class QLabel;
class QStackedLayout;
class QStringListModel;

namespace lumra::inbox {

// A log entry as the panel shows it: without the console's colour codes and box frame.
QString cleanLogEntry(QString entry);

// The live view of everything logged in this run, oldest first, one row per entry; "No logs"
// while there is none. Opens scrolled to the newest entry; later entries do not scroll it.
class RealtimeLogsList final : public QWidget {
 public:
  static constexpr int kScrollMs = 300;

  explicit RealtimeLogsList(core::CachedOutput& output, QWidget* parent = nullptr);

  LogEntriesView* list() const { return _list; }
  QLabel* emptyText() const { return _empty; }
  // The rows shown, cleaned.
  QStringList rows() const;

 private:
  void showEntries(const QStringList& entries);
  void scrollToEnd();

  QStackedLayout* _stack;
  LogEntriesView* _list;
  QStringListModel* _model;
  QLabel* _empty;
  core::Subscription _entries;
};

}  // namespace lumra::inbox
