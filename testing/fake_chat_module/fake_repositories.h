#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/chat_module/dialogs_repository.h"
#include "core/chat_module/messenger_participants_repository.h"
#include "core/chat_module/send_later_repository.h"
#include "core/completer.h"
#include "core/dialogs/unified_dialog_entity.h"

namespace lumra::testing {

// A dialog list the test sets, with sends, read marks and searches recorded and made to fail
// on request. Answers at once.
class FakeDialogsRepository : public core::DialogsRepository<core::UnifiedDialogEntity> {
 public:
  // Publishes a new list object.
  void setDialogs(DialogList dialogs) { publishDialogs(std::move(dialogs)); }
  // Tells the new-message callbacks, as a module does for every message it learns of.
  void receive(const core::NewMessageData& message) { notifyNewMessage(message); }

  bool failSends = false;
  // While set, sends end with an unknown outcome; each is kept in `unconfirmed`.
  bool unconfirmSends = false;
  std::vector<std::shared_ptr<const core::SendMessageDTO>> unconfirmed;
  // When set, sends fail with it instead.
  std::exception_ptr sendError;
  bool failMarkRead = false;
  bool failSearch = false;
  // A search for one of these queries waits until `releaseHeldSearch` of that query.
  QStringList heldQueries;
  void releaseHeldSearch(const QString& query) { _heldSearches[query].complete(); }
  std::vector<std::shared_ptr<const core::SendMessageDTO>> sent;
  std::vector<core::UnifiedObjectId> markedRead;
  QStringList searches;
  // Known to getDialogById without being in the list.
  DialogList outsideList;

  QCoro::Task<> sync() override { co_return; }
  QCoro::Task<> sendMessage(std::shared_ptr<const core::SendMessageDTO> dto) override;
  QCoro::Task<> markRead(core::UnifiedObjectId dialogId) override;
  // The listed dialogs whose title contains the query, whatever case; scores as the test set.
  QCoro::Task<DialogList> searchDialogs(QString query) override;
  QCoro::Task<std::shared_ptr<core::UnifiedDialogEntity>> getDialogById(
      core::UnifiedObjectId dialogId) override;

 private:
  std::map<QString, core::Completer<>> _heldSearches;
};

// Scripted answers by id text; every look-up is counted in `lookups`.
class FakeParticipantsRepository : public core::MessengerParticipantsRepository {
 public:
  // The members of every group, unless `participantIdsByDialog` lists the dialog's own.
  std::vector<qint64> participantIds;
  std::map<QString, std::vector<qint64>> participantIdsByDialog;
  std::map<QString, qint64> personByPersonalDialog;
  std::map<QString, core::UnifiedObjectId> personalDialogByAccount;
  std::map<QString, qint64> personByAccount;
  std::optional<core::UnifiedObjectId> dialogWithSameParticipants;
  QStringList lookups;
  // The offset of every page of participant ids asked for; all fail while `failPages` holds.
  std::vector<int> pageOffsets;
  bool failPages = false;

  QCoro::Task<std::vector<qint64>> getParticipantIds(core::UnifiedObjectId dialogId, int offset,
                                                     int limit) override;
  QCoro::Task<std::optional<core::UnifiedObjectId>> findDialogIdWithSameParticipants(
      std::vector<core::UnifiedObjectId> participantIds) override;
  QCoro::Task<std::optional<core::UnifiedObjectId>> findPersonalDialogForParticipant(
      core::UnifiedObjectId messengerParticipantId) override;
  QCoro::Task<std::optional<qint64>> getParticipantIdForPersonalDialog(
      core::UnifiedObjectId dialogId) override;
  QCoro::Task<std::optional<qint64>> getParticipantId(
      core::UnifiedObjectId messengerParticipantId) override;
};

// Scheduled messages kept in the contract's holders; each added message gets a new
// temporary id.
class FakeSendLaterRepository : public core::SendLaterRepository {
 public:
  bool failAdd = false;

  QCoro::Task<> addSendLaterMessage(core::CreateSendLaterMessageDto dto) override;
  QCoro::Task<> changeSendLaterMessage(core::CreateSendLaterMessageDto dto,
                                       core::UnifiedObjectId messageId) override;
  QCoro::Task<> deleteSendLaterMessage(core::UnifiedObjectId dialogId,
                                       core::UnifiedObjectId messageId) override;

 private:
  std::vector<core::SendLaterMessageEntity> current(const core::UnifiedObjectId& dialogId);
};

}  // namespace lumra::testing
