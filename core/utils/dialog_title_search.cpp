/*
 * Scores one dialog's title against a query the caller has already lower-cased; without a title
 * the score is 0.
 */
#include "core/utils/dialog_title_search.h"

#include "core/utils/fuzzy_match.h"

namespace lumra::core {

int dialogTitleScore(const BaseUnifiedDialogEntity& dialog, const QString& lowerQuery) {
  const auto title = dialog.primaryInfo() ? dialog.primaryInfo()->title() : std::nullopt;
  return fuzzy::weightedRatio(lowerQuery, title.value_or(QString()).toLower());
}

}  // namespace lumra::core
