/*
 * Finds a row's text views by casting the row and its descendants, then sorts them by place, as
 * child order need not match the screen.
 */
#include "conversation/message_list/selection_hook.h"

#include <QWidget>
#include <algorithm>

namespace lumra::conversation {

QList<SelectionHook*> SelectionHook::within(QWidget* row) {
  QList<SelectionHook*> hooks;
  const auto take = [&](QWidget* widget) {
    // Visibility is judged relative to the row, so a row not yet shown still yields its views.
    if (auto* hook = dynamic_cast<SelectionHook*>(widget);
        hook && (widget == row || widget->isVisibleTo(row)))
      hooks.append(hook);
  };
  take(row);
  for (QWidget* widget : row->findChildren<QWidget*>()) take(widget);
  const auto place = [row](SelectionHook* hook) {
    const QPoint p = hook->selectionView()->mapTo(row, QPoint());
    return std::pair(p.y(), p.x());
  };
  std::sort(hooks.begin(), hooks.end(),
            [&](SelectionHook* a, SelectionHook* b) { return place(a) < place(b); });
  return hooks;
}

}  // namespace lumra::conversation
