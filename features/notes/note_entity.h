#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace lumra::features {

// A free-text note about a person.
struct NoteEntity {
  qint64 id = 0;
  // The participant id in decimal.
  QString participantId{};
  QString content{};
  QDateTime createdAt{};
  QDateTime updatedAt{};

  bool operator==(const NoteEntity&) const = default;
};

}  // namespace lumra::features
