#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

#include "core/chat_model/enums.h"
#include "core/chat_model/participant_entity.h"
#include "core/dialogs/unified_dialog_entity.h"
#include "features/split_inboxes/split_inbox_model.h"
#include "inbox/command_bar/command_input_suggestion.h"

namespace lumra::inbox {

// A dialog: its current title (empty without one) and its messenger.
class SelectChatSuggestion final : public CommandInputSuggestion {
 public:
  explicit SelectChatSuggestion(std::shared_ptr<core::UnifiedDialogEntity> dialog)
      : dialog(std::move(dialog)) {}

  QString title() const override;
  std::optional<QString> subtitle() const override;
  QString kindName() const override { return QStringLiteral("SelectChatSuggestion"); }

  const std::shared_ptr<core::UnifiedDialogEntity> dialog;
};

class SelectSplitInboxSuggestion final : public CommandInputSuggestion {
 public:
  explicit SelectSplitInboxSuggestion(features::SplitInboxModel splitInbox)
      : splitInbox(std::move(splitInbox)) {}

  QString title() const override { return splitInbox.name; }
  QString kindName() const override { return QStringLiteral("SelectSplitInboxSuggestion"); }

  const features::SplitInboxModel splitInbox;
};

class SelectParticipantSuggestion final : public CommandInputSuggestion {
 public:
  explicit SelectParticipantSuggestion(core::ParticipantEntity participant)
      : participant(std::move(participant)) {}

  QString title() const override { return participant.displayName; }
  QString kindName() const override { return QStringLiteral("SelectParticipantSuggestion"); }

  const core::ParticipantEntity participant;
};

// Typed text behind a fixed prefix.
class StringInputSuggestion final : public CommandInputSuggestion {
 public:
  StringInputSuggestion(QString prefix, QString text)
      : prefix(std::move(prefix)), text(std::move(text)) {}

  QString title() const override { return (prefix + QLatin1Char(' ') + text).trimmed(); }
  QString kindName() const override { return QStringLiteral("StringInputSuggestion"); }

  const QString prefix;
  const QString text;
};

// A point in time with its label; the subtitle is the date as text, worked out once against
// `madeAt`, the moment the suggestion was made.
class DateSuggestion final : public CommandInputSuggestion {
 public:
  DateSuggestion(QString label, QDateTime date, bool is24HourFormat, QDateTime madeAt)
      : label(std::move(label)),
        date(std::move(date)),
        is24HourFormat(is24HourFormat),
        _madeAt(std::move(madeAt)) {}

  QString title() const override { return label; }
  std::optional<QString> subtitle() const override;
  QString kindName() const override { return QStringLiteral("DateSuggestion"); }

  const QString label;
  const QDateTime date;
  const bool is24HourFormat;

 private:
  QDateTime _madeAt;
  mutable std::optional<QString> _subtitle;
};

class SendLaterTypeSuggestion final : public CommandInputSuggestion {
 public:
  explicit SendLaterTypeSuggestion(core::SendLaterMessageType type) : type(type) {}

  QString title() const override;
  QString kindName() const override { return QStringLiteral("SendLaterTypeSuggestion"); }

  const core::SendLaterMessageType type;
};

// A date as the palette shows it: weekday and time within a week of `now` in the same year,
// else month, day, year and time; upper case ("TUE, 9:00 AM", "JAN 5, 2027, 9:00 AM").
QString formatCustomDateTime(const QDateTime& date, const QDateTime& now, bool is24HourFormat);

}  // namespace lumra::inbox
