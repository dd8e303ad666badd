#include "inbox/chats/dialog_order.h"

#include <algorithm>
#include <utility>

namespace lumra::inbox {

qint64 dialogSortTime(const core::UnifiedDialogEntity& dialog, qint64 nowMs) {
  if (const auto date = dialog.date()) return date->toMSecsSinceEpoch();
  if (const auto& preview = dialog.lastMessagePreview(); preview && preview->date().isValid())
    return preview->date().toMSecsSinceEpoch();
  return nowMs;
}

std::vector<qint64> sortDialogsByDate(DialogList& dialogs, qint64 nowMs) {
  // Each key is computed once: reading a dialog's dates per comparison costs more than the sort.
  std::vector<std::pair<qint64, DialogPtr>> keyed;
  keyed.reserve(dialogs.size());
  for (auto& dialog : dialogs)
    keyed.emplace_back(dialogSortTime(*dialog, nowMs), std::move(dialog));
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<qint64> times(keyed.size());
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    times[i] = keyed[i].first;
    dialogs[i] = std::move(keyed[i].second);
  }
  return times;
}

}  // namespace lumra::inbox
