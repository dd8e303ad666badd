/*
 * Two independent commands gather a participant and some text, and the reminder also a date,
 * before writing through a repository. The parameters are public shared objects that inputParams()
 * lists in asking order and runAction() reads back. The repositories are held by reference, so
 * they must outlive the commands.
 */
#pragma once

#include <memory>

#include "core/clock.h"
#include "features/notes/notes_repository.h"
#include "features/participants/participants_repository.h"
#include "features/reminders/reminders_repository.h"
#include "inbox/command_bar/bar_command.h"
#include "inbox/command_bar/params/date_input_param.h"
#include "inbox/command_bar/params/select_participant_input_param.h"
#include "inbox/command_bar/params/string_input_param.h"

// The commands that write notes and reminders about a person.
namespace lumra::inbox {

// Needs two values, the participant and the note text, and stores the text just as it was entered.
class AddParticipantNoteCommand final : public BarCommand {
 public:
  AddParticipantNoteCommand(features::ParticipantsRepository& participants,
                            features::NotesRepository& notes);
  QString title() const override { return QStringLiteral("Add participant note"); }
  QStringList alternativeTitles() const override {
    return {QStringLiteral("Write participant note"), QStringLiteral("New participant note")};
  }
  std::optional<CommandIcon> icon() const override { return CommandIcon::bootstrap(0xF4CB); }
  std::vector<InputParamPtr> inputParams() override {
    return {selectParticipantParam, noteInputParam};
  }

  // Const pointers fix which parameter objects belong to the command; inputParams() and
  // runAction() rely on them being the same ones.
  const std::shared_ptr<SelectParticipantInputParam> selectParticipantParam;
  const std::shared_ptr<StringInputParam> noteInputParam;

 protected:
  QCoro::Task<> runAction() override;

 private:
  // Only the target of the write is kept; the participants repository is used just to build the
  // selection parameter.
  features::NotesRepository& _notes;
};

// Needs three values, and runAction() reads all of them, so it must not run before the date, which
// comes last, has been chosen.
class RemindMeCommand final : public BarCommand {
 public:
  RemindMeCommand(features::ParticipantsRepository& participants,
                  features::RemindersRepository& reminders, std::function<bool()> is24HourFormat,
                  const core::Clock& clock);
  QString title() const override { return QStringLiteral("Remind me"); }
  QStringList alternativeTitles() const override { return {QStringLiteral("Create a reminder")}; }
  // One activator made of a single key, with no modifier named.
  std::vector<CommandShortcutActivator> shortcuts() const override { return {{Qt::Key_R}}; }
  std::optional<CommandIcon> icon() const override {
    return CommandIcon::materialOutlined(QStringLiteral("notification_add"));
  }
  std::vector<InputParamPtr> inputParams() override {
    return {selectParticipantParam, stringInputParam, dateInputParam};
  }

  const std::shared_ptr<SelectParticipantInputParam> selectParticipantParam;
  const std::shared_ptr<StringInputParam> stringInputParam;
  const std::shared_ptr<DateInputParam> dateInputParam;

 protected:
  QCoro::Task<> runAction() override;

 private:
  features::RemindersRepository& _reminders;
};

}  // namespace lumra::inbox
