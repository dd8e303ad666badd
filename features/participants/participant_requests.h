#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/ids/unified_object_id.h"

namespace lumra::features {

// A new person.
struct CreateParticipantEntity {
  std::vector<core::UnifiedObjectId> messengerParticipantIds{};
  QString displayName{};
  QString bio{};
  QString location{};
  std::optional<QString> photoLocalUrl{};
  std::optional<QString> contactId{};
  QStringList phones{};
  QStringList emails{};
};

// What a messenger account adds to a person it turned out to belong to.
struct MergeParticipantEntity {
  core::UnifiedObjectId messengerParticipantId;
  QString displayName{};
  // Normalised.
  QStringList phones{};
  QStringList emails{};
};

// The columns of a person's row; a missing location is stored as the empty text.
struct UpdateParticipantEntity {
  QString displayName{};
  QString bio{};
  std::optional<QString> location{};
  std::optional<QString> photoLocalUrl{};
  std::optional<QString> contactId{};
};

}  // namespace lumra::features
