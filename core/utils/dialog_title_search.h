#pragma once

#include <QString>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "core/dialogs/base_unified_dialog_entity.h"

namespace lumra::core {

// Below this a module's search drops a dialog.
constexpr int kMinDialogSearchScore = 40;

// The weighted ratio (0 to 100) of the lower-cased query against the dialog's title in lower
// case, the empty text when it has none.
int dialogTitleScore(const BaseUnifiedDialogEntity& dialog, const QString& lowerQuery);

// The dialogs scoring at least `minScore` against `query` by title, each given its score, best
// first; equal scores keep the order given.
template <typename Entity>
std::vector<std::shared_ptr<Entity>> searchDialogsByTitle(
    const std::vector<std::shared_ptr<Entity>>& dialogs, const QString& query,
    int minScore = kMinDialogSearchScore) {
  const QString lowerQuery = query.toLower();
  std::vector<std::shared_ptr<Entity>> found;
  for (const auto& dialog : dialogs) {
    const int score = dialogTitleScore(*dialog, lowerQuery);
    if (score < minScore) continue;
    dialog->setScore(score);
    found.push_back(dialog);
  }
  std::ranges::stable_sort(found, std::greater{}, [](const auto& dialog) { return *dialog->score(); });
  return found;
}

}  // namespace lumra::core
