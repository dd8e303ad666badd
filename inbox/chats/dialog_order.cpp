#include "inbox/chats/dialog_order.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <unordered_set>
#include <utility>

namespace lumra::inbox {

qint64 DialogSortTimes::of(const core::UnifiedDialogEntity& dialog, qint64 nowMs) {
  std::optional<QDateTime> date = dialog.date();
  if (!date) {
    if (const auto& preview = dialog.lastMessagePreview(); preview && preview->date().isValid())
      date = preview->date();
  }
  if (!date) return nowMs;
  auto& converted = _converted[&dialog];
  // The same date converts to the same time, whichever dialog now lives at this address.
  if (converted.date != *date || !converted.date.isValid()) {
    converted.date = *date;
    converted.ms = date->toMSecsSinceEpoch();
  }
  return converted.ms;
}

void DialogSortTimes::prune(const DialogList& listed) {
  if (std::size_t(_converted.size()) <= 2 * listed.size()) return;
  std::unordered_set<const core::UnifiedDialogEntity*> keep;
  for (const auto& dialog : listed) keep.insert(dialog.get());
  _converted.removeIf([&](const auto& entry) { return !keep.contains(entry.key()); });
}

std::vector<qint64> sortDialogsByDate(DialogList& dialogs, qint64 nowMs, DialogSortTimes& times) {
  // Each key is computed once: reading a dialog's dates per comparison costs more than the sort.
  const std::size_t count = dialogs.size();
  std::vector<qint64> keys(count);
  for (std::size_t i = 0; i < count; ++i) keys[i] = times.of(*dialogs[i], nowMs);
  // Positions move, not the dialogs: cheaper swaps.
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return keys[a] > keys[b]; });
  DialogList sorted;
  sorted.reserve(count);
  std::vector<qint64> sortedKeys;
  sortedKeys.reserve(count);
  for (const std::uint32_t i : order) {
    sorted.push_back(std::move(dialogs[i]));
    sortedKeys.push_back(keys[i]);
  }
  dialogs = std::move(sorted);
  times.prune(dialogs);
  return sortedKeys;
}

}  // namespace lumra::inbox
