#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "core/ids/unified_object_id.h"

namespace lumra::core {

// One person of the people directory. Compared by identity, not by value.
struct ParticipantEntity {
  qint64 id = 0;
  std::vector<UnifiedObjectId> messengerParticipantIds;
  QString displayName;
  QString bio;
  QString location;
  std::optional<QString> photoLocalUrl{};
  QStringList phones;
  QStringList emails;
  std::optional<QString> contactId{};
  bool displayNameChanged = false;

  // Display name, bio, every phone, every e-mail (the location is not searched).
  QStringList searchedFields() const;
  // Case-insensitive containment in any searched field; the empty query matches everyone.
  bool matchesQuery(const QString& query) const;
  ParticipantEntity copyWith(const QString& newDisplayName) const;
  nlohmann::json toJson() const;

  // By identity: a record set again in an observable always reaches its listeners.
  friend bool operator==(const ParticipantEntity& a, const ParticipantEntity& b) {
    return &a == &b;
  }
};

}  // namespace lumra::core
