/*
 * Weights a module's own search score by the kind of dialog and by its title.
 */
#include "core/aggregator/dialog_search_score.h"

namespace lumra::core {
namespace {

constexpr int kScoreWithoutScore = 40;
constexpr int kLowestRaisedScore = 50;
constexpr int kPersonalFactor = 8;
constexpr int kTitleContainsFactor = 2;
constexpr int kTitleStartsFactor = 8;

}  // namespace

int adjustedSearchScore(const BaseUnifiedDialogEntity& dialog, const QString& lowerQuery) {
  int score = dialog.score().value_or(kScoreWithoutScore);
  if (score < kLowestRaisedScore) return score;
  if (dialog.isUser()) score *= kPersonalFactor;
  const auto title = dialog.primaryInfo() ? dialog.primaryInfo()->title() : std::nullopt;
  if (title && !title->isEmpty()) {
    const QString lowerTitle = title->toLower();
    if (lowerTitle.contains(lowerQuery)) score *= kTitleContainsFactor;
    // A title that starts with the query also contains it, so both factors apply: 50 in a
    // one-to-one dialog becomes 50 x 8 x 2 x 8 = 6400.
    if (lowerTitle.startsWith(lowerQuery)) score *= kTitleStartsFactor;
  }
  return score;
}

}  // namespace lumra::core
