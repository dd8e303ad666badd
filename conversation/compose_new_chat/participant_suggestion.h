#pragma once

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <optional>
#include <variant>
#include <vector>

#include "core/chat_model/enums.h"
#include "core/chat_model/participant_entity.h"
#include "core/ids/unified_object_id.h"

namespace lumra::conversation {

// A person of the people directory by one of their messenger accounts.
struct KnownParticipantSuggestion {
  qint64 participantId = 0;
  core::UnifiedObjectId messengerAccountId;

  bool operator==(const KnownParticipantSuggestion&) const = default;
};

// An address typed by the user that a messenger accepts.
struct UnknownParticipantSuggestion {
  QString identifier;
  core::MessengerId messengerId = core::MessengerId::imessage;

  bool operator==(const UnknownParticipantSuggestion&) const = default;
};

// A recipient of the compose editor, chosen or offered.
using ParticipantSuggestion = std::variant<KnownParticipantSuggestion, UnknownParticipantSuggestion>;

// The key hint of suggestion row `index`: "⌘1" … "⌘9", "⌘0", then nothing.
QString participantSuggestionHint(int index);

// Who a query finds among `people`, in their order, one suggestion per account: people with
// an account of `messenger` (when given; then only those accounts), none of `excluded`, whose
// name, bio, phones or e-mails contain `query` (already lower-cased).
template <typename People>
std::vector<ParticipantSuggestion> knownParticipantSuggestions(
    const People& people, const QString& query, std::optional<core::MessengerId> messenger,
    const std::vector<qint64>& excluded);

template <typename People>
std::vector<ParticipantSuggestion> knownParticipantSuggestions(
    const People& people, const QString& query, std::optional<core::MessengerId> messenger,
    const std::vector<qint64>& excluded) {
  const auto ofMessenger = [&](const core::UnifiedObjectId& account) {
    return !messenger || account.messengerId() == *messenger;
  };
  // Matches first, then one allocation: a common query finds most of the directory.
  std::vector<const core::ParticipantEntity*> matches;
  size_t accountCount = 0;
  for (const core::ParticipantEntity& person : people) {
    const auto& accounts = person.messengerParticipantIds;
    const auto ofPerson = std::count_if(accounts.begin(), accounts.end(), ofMessenger);
    if (ofPerson == 0 && messenger) continue;
    if (std::find(excluded.begin(), excluded.end(), person.id) != excluded.end()) continue;
    if (!person.matchesQuery(query)) continue;
    matches.push_back(&person);
    accountCount += ofPerson;
  }
  std::vector<ParticipantSuggestion> found;
  found.reserve(accountCount);
  for (const auto* person : matches)
    for (const auto& account : person->messengerParticipantIds)
      if (ofMessenger(account)) found.emplace_back(KnownParticipantSuggestion{person->id, account});
  return found;
}

}  // namespace lumra::conversation
