#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace lumra::features {

// A reminder about a person (participant id in decimal), due at `date` (local time).
struct ReminderEntity {
  qint64 id = 0;
  QString participantId{};
  QString text{};
  QDateTime date{};
  bool isDone = false;

  bool operator==(const ReminderEntity&) const = default;
};

// A reminder to add: about a person (participant id in decimal), due at `date`.
struct AddReminderDTO {
  QString participantId;
  QString text;
  QDateTime date;

  bool operator==(const AddReminderDTO&) const = default;
};

// A person's row id from its decimal text; none for any other text.
inline std::optional<qint64> participantNumber(const QString& participantId) {
  bool ok = false;
  const qint64 number = participantId.toLongLong(&ok);
  return ok ? std::optional(number) : std::nullopt;
}

}  // namespace lumra::features
