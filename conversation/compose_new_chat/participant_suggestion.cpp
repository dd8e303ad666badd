/*
 * Turns a suggestion row's index into its shortcut label, for the first ten rows.
 */
#include "conversation/compose_new_chat/participant_suggestion.h"

namespace lumra::conversation {

namespace {
constexpr int kHintedRows = 10;
}  // namespace

QString participantSuggestionHint(int index) {
  if (index < 0 || index >= kHintedRows) return {};
  // Index 8 gives 9, and index 9 gives (9 + 1) % 10 = 0.
  return QStringLiteral("⌘") + QString::number((index + 1) % kHintedRows);
}

}  // namespace lumra::conversation
