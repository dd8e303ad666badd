#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

#include "core/ids/unified_object_id.h"

namespace lumra::features {

// One recipient of a compose chat: a person of the people directory (row id in decimal) by
// one of their messenger ids. A person with two ids in the chosen messenger is two entries.
struct SelectedParticipantEntity {
  QString participantId;
  core::UnifiedObjectId unifiedId;

  bool operator==(const SelectedParticipantEntity&) const = default;
};

// A new chat not sent yet: its recipients, addresses typed that match nobody, and the text.
struct ComposeEntity {
  qint64 id = 0;
  std::vector<SelectedParticipantEntity> participants{};
  QStringList unknownParticipants{};
  QString draftText{};

  bool operator==(const ComposeEntity&) const = default;
};

// The new state of a compose chat.
struct UpdateComposeRequest {
  std::vector<SelectedParticipantEntity> participants{};
  QStringList unknownParticipants{};
  QString draftText{};
};

}  // namespace lumra::features
