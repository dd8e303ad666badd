/*
 * Mirrors the cached log output in a read-only text box, first its present entries, then each
 * update.
 */
#include "app/realtime_log_view.h"

#include "core/logging/cached_output.h"
#include "core/ui/theme.h"

namespace lumra::app {

RealtimeLogView::RealtimeLogView(core::CachedOutput& output, QWidget* parent)
    : QPlainTextEdit(parent) {
  setReadOnly(true);
  setFont(core::ui::appTheme().typography.monoFont(core::ui::TextSize::xs));
  _subscription = output.stream().listen([this](const QStringList& entries) { show(entries); });
  show(output.entries());
}

// `entries` is the whole text to show, not an addition: it replaces the old text.
void RealtimeLogView::show(const QStringList& entries) {
  setPlainText(entries.join('\n'));
  moveCursor(QTextCursor::End);
}

}  // namespace lumra::app
