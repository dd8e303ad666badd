/*
 * Searches, copies and serialises one directory person; the searched fields are written out in
 * both searchedFields() and matchesQuery(), so a new one must be added to each.
 */
#include "core/chat_model/participant_entity.h"

#include <algorithm>

#include "core/json_support.h"

namespace lumra::core {

QStringList ParticipantEntity::searchedFields() const {
  return QStringList{displayName, bio} + phones + emails;
}

bool ParticipantEntity::matchesQuery(const QString& query) const {
  // Field by field, without copies: the compose editor searches the whole directory per key.
  const auto contains = [&query](const QString& field) {
    return field.contains(query, Qt::CaseInsensitive);
  };
  // QString finds an empty string in any text, even an empty one, so the first test already
  // settles an empty query.
  return contains(displayName) || contains(bio) || std::any_of(phones.begin(), phones.end(), contains) ||
         std::any_of(emails.begin(), emails.end(), contains);
}

ParticipantEntity ParticipantEntity::copyWith(const QString& newDisplayName) const {
  // Only the name changes: id and displayNameChanged stay as they were, and the copy never
  // compares equal to this object.
  ParticipantEntity copy = *this;
  copy.displayName = newDisplayName;
  return copy;
}

nlohmann::json ParticipantEntity::toJson() const {
  const auto optionalText = [](const std::optional<QString>& text) {
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
  };
  nlohmann::json ids = nlohmann::json::array();
  for (const auto& participantId : messengerParticipantIds) ids.push_back(participantId);
  // Absent optionals become null under their key, so the set of keys is the same for every person.
  return {{"id", id},
          {"messengerParticipantIds", std::move(ids)},
          {"displayName", displayName},
          {"bio", bio},
          {"location", location},
          {"phones", std::vector<QString>(phones.begin(), phones.end())},
          {"emails", std::vector<QString>(emails.begin(), emails.end())},
          {"photoLocalUrl", optionalText(photoLocalUrl)},
          {"contactId", optionalText(contactId)},
          {"displayNameChanged", displayNameChanged}};
}

}  // namespace lumra::core
