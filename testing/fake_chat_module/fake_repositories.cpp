/*
 * Answers dialog, participant and scheduled-message calls from fields and holders that a test
 * fills, and records sends, read marks, searches and participant look-ups for it to check. An
 * error thrown here travels through the returned task to whoever awaits it. A dialog search can be
 * parked until the test releases it, which lets other work run in between. Scheduled messages have
 * no store of their own: each change copies a dialog's list out of the inherited holder, edits the
 * copy and puts the whole list back.
 */
#include "testing/fake_chat_module/fake_repositories.h"

#include <algorithm>

#include "core/errors.h"
#include "core/ids/temporary_object_id.h"

namespace lumra::testing {

using core::UnifiedObjectId;

// The switches are tried in a fixed order, so with several set `failSends` wins over
// `unconfirmSends`, which wins over `sendError`. Only a send that passes all three reaches `sent`;
// an unconfirmed one is kept apart before the throw, and a failed one is not kept.
QCoro::Task<> FakeDialogsRepository::sendMessage(std::shared_ptr<const core::SendMessageDTO> dto) {
  if (failSends) throw core::Error("Send failed");
  if (unconfirmSends) {
    unconfirmed.push_back(std::move(dto));
    throw core::UnconfirmedOutcomeError("The messenger did not answer");
  }
  if (sendError) std::rethrow_exception(sendError);
  sent.push_back(std::move(dto));
  co_return;
}

QCoro::Task<> FakeDialogsRepository::markRead(UnifiedObjectId dialogId) {
  if (failMarkRead) throw core::Error("Mark read failed");
  markedRead.push_back(std::move(dialogId));
  co_return;
}

QCoro::Task<FakeDialogsRepository::DialogList> FakeDialogsRepository::searchDialogs(QString query) {
  // Recorded before the failure and the wait, so a test can see that a search has started while it
  // is still held.
  searches.push_back(query);
  if (failSearch) throw core::Error("Search failed");
  if (heldQueries.contains(query)) {
    auto released = _heldSearches[query].wait();
    co_await released;
  }
  DialogList found;
  // The list is read after the wait, so a held search answers from the dialogs published by the
  // time it goes on, while `failSearch` was checked before it.
  for (const auto& dialog : *dialogs().value()) {
    const auto title = dialog->primaryInfo() ? dialog->primaryInfo()->title() : std::nullopt;
    if (title && title->contains(query, Qt::CaseInsensitive)) found.push_back(dialog);
  }
  co_return std::move(found);
}

QCoro::Task<std::shared_ptr<core::UnifiedDialogEntity>> FakeDialogsRepository::getDialogById(
    UnifiedObjectId dialogId) {
  // The published list is searched first, so it wins when `outsideList` holds the same id; an id
  // in neither gives a null pointer, not an error.
  const DialogList* const lists[] = {dialogs().value().get(), &outsideList};
  for (const DialogList* list : lists) {
    for (const auto& dialog : *list) {
      if (dialog->id() == dialogId) co_return std::shared_ptr<core::UnifiedDialogEntity>(dialog);
    }
  }
  co_return std::shared_ptr<core::UnifiedDialogEntity>();
}

QCoro::Task<std::vector<qint64>> FakeParticipantsRepository::getParticipantIds(UnifiedObjectId dialogId,
                                                                               int offset,
                                                                               int limit) {
  pageOffsets.push_back(offset);
  if (failPages) throw core::Error("participants unavailable");
  const auto own = participantIdsByDialog.find(dialogId.value());
  const auto& ids = own == participantIdsByDialog.end() ? participantIds : own->second;
  const auto size = static_cast<int>(ids.size());
  // Both ends are clamped to the list, so paging past the end gives a short or empty page: with 5
  // ids, offset 4 and limit 3 take the range 4 to 5, one id, and offset 9 takes 5 to 5, none.
  const int from = std::min(offset, size);
  const int to = std::min(from + limit, size);
  co_return std::vector<qint64>(ids.begin() + from, ids.begin() + to);
}

// The given accounts are ignored: each call gets the one scripted answer, which may be none.
QCoro::Task<std::optional<UnifiedObjectId>>
FakeParticipantsRepository::findDialogIdWithSameParticipants(std::vector<UnifiedObjectId>) {
  lookups.push_back("sameParticipants");
  co_return std::optional<UnifiedObjectId>(dialogWithSameParticipants);
}

QCoro::Task<std::optional<UnifiedObjectId>>
FakeParticipantsRepository::findPersonalDialogForParticipant(UnifiedObjectId account) {
  lookups.push_back("personalDialog " + account.value());
  const auto it = personalDialogByAccount.find(account.value());
  co_return it == personalDialogByAccount.end() ? std::nullopt : std::optional(it->second);
}

QCoro::Task<std::optional<qint64>> FakeParticipantsRepository::getParticipantIdForPersonalDialog(
    UnifiedObjectId dialogId) {
  lookups.push_back("personalParticipant " + dialogId.value());
  const auto it = personByPersonalDialog.find(dialogId.value());
  co_return it == personByPersonalDialog.end() ? std::nullopt : std::optional(it->second);
}

QCoro::Task<std::optional<qint64>> FakeParticipantsRepository::getParticipantId(
    UnifiedObjectId account) {
  lookups.push_back("participant " + account.value());
  const auto it = personByAccount.find(account.value());
  co_return it == personByAccount.end() ? std::nullopt : std::optional(it->second);
}

// Gives a copy, empty when the holder has no value for the dialog, for the callers to edit and put
// back.
std::vector<core::SendLaterMessageEntity> FakeSendLaterRepository::current(
    const UnifiedObjectId& dialogId) {
  return sendLaterMessages().value(dialogId).value_or(std::vector<core::SendLaterMessageEntity>{});
}

QCoro::Task<> FakeSendLaterRepository::addSendLaterMessage(core::CreateSendLaterMessageDto dto) {
  if (failAdd) throw core::Error("Schedule failed");
  auto messages = current(dto.dialogId);
  messages.push_back({.messageId = core::TemporaryObjectId::generate(),
                      .dialogId = dto.dialogId,
                      .messageText = dto.messageText,
                      .sendDate = dto.sendDate,
                      .type = dto.type,
                      .sendIfNewerThanMessageId = dto.sendIfNewerThanMessageId});
  sendLaterMessages().addById(dto.dialogId, std::move(messages));
  co_return;
}

// The message keeps its id, dialog and place in the list. An unknown id changes nothing and raises
// no error, and the list is still put back.
QCoro::Task<> FakeSendLaterRepository::changeSendLaterMessage(core::CreateSendLaterMessageDto dto,
                                                              UnifiedObjectId messageId) {
  auto messages = current(dto.dialogId);
  for (auto& message : messages) {
    if (message.messageId != messageId) continue;
    message.messageText = dto.messageText;
    message.sendDate = dto.sendDate;
    message.type = dto.type;
    message.sendIfNewerThanMessageId = dto.sendIfNewerThanMessageId;
  }
  sendLaterMessages().addById(dto.dialogId, std::move(messages));
  co_return;
}

QCoro::Task<> FakeSendLaterRepository::deleteSendLaterMessage(UnifiedObjectId dialogId,
                                                              UnifiedObjectId messageId) {
  auto messages = current(dialogId);
  std::erase_if(messages, [&](const auto& message) { return message.messageId == messageId; });
  sendLaterMessages().addById(dialogId, std::move(messages));
  co_return;
}

}  // namespace lumra::testing
