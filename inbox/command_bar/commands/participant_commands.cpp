/*
 * Builds the parameters of two commands about a participant and turns the chosen values into one
 * repository call each. The constructors only set up prompts and keep the repository that is
 * written to; the participants repository goes straight to the selection parameter. Each
 * runAction() reads its parameters first and then awaits the write.
 */
#include "inbox/command_bar/commands/participant_commands.h"

namespace lumra::inbox {

AddParticipantNoteCommand::AddParticipantNoteCommand(
    features::ParticipantsRepository& participants, features::NotesRepository& notes)
    : selectParticipantParam(std::make_shared<SelectParticipantInputParam>(
          QStringLiteral("Select participant to Add Note"), participants)),
      noteInputParam(std::make_shared<StringInputParam>(
          QStringLiteral(
              "e.g. They have met Tim. They love pies. Yesterday they got a new job..."),
          QStringLiteral("Note"))),
      _notes(notes) {}

QCoro::Task<> AddParticipantNoteCommand::runAction() {
  // Precondition: both parameters have a value, since the results are dereferenced without a
  // check. The id and the text are copied into the coroutine before it suspends.
  const auto participantId = getInputParam(*selectParticipantParam)->participant.id;
  const auto text = getInputParam(*noteInputParam)->text;
  co_await _notes.createNote(participantId, text);
}

RemindMeCommand::RemindMeCommand(features::ParticipantsRepository& participants,
                                 features::RemindersRepository& reminders,
                                 std::function<bool()> is24HourFormat, const core::Clock& clock)
    : selectParticipantParam(std::make_shared<SelectParticipantInputParam>(
          QStringLiteral("Select participant to remind"), participants)),
      stringInputParam(std::make_shared<StringInputParam>(
          QStringLiteral("What do you want to be reminded about?"),
          QStringLiteral("Remind me about: "))),
      dateInputParam(std::make_shared<DateInputParam>(QStringLiteral("Schedule reminder"),
                                                      std::move(is24HourFormat), clock)),
      _reminders(reminders) {}

QCoro::Task<> RemindMeCommand::runAction() {
  // The reminder takes the id as decimal text, so 42 becomes "42", whereas a note takes it as it
  // is. Outer blanks are cut here too: " call back " is stored as "call back".
  features::AddReminderDTO reminder{
      .participantId = QString::number(getInputParam(*selectParticipantParam)->participant.id),
      .text = getInputParam(*stringInputParam)->text.trimmed(),
      .date = getInputParam(*dateInputParam)->date,
  };
  co_await _reminders.addReminder(std::move(reminder));
}

}  // namespace lumra::inbox
