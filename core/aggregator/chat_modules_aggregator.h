#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/chat_model/enums.h"
#include "core/chat_model/new_message_data.h"
#include "core/chat_model/send_later_message.h"
#include "core/chat_model/send_message_dto.h"
#include "core/chat_module/chat_module.h"
#include "core/chat_module/participants_list_state.h"
#include "core/dialogs/unified_dialog_entity.h"
#include "core/errors.h"
#include "core/ids/unified_object_id.h"
#include "core/observable.h"

namespace lumra::core {

// The unified inbox's centre: holds the chat modules in a fixed order, starts them, merges
// their dialog lists into one observable list, forwards their new messages and their becoming
// ready, and routes every messenger-specific operation to the module of the right messenger.
// Lives on the GUI thread.
class ChatModulesAggregator {
 public:
  using Module = ChatModule<UnifiedDialogEntity>;
  using DialogList = DialogsRepository<UnifiedDialogEntity>::DialogList;
  using DialogListPtr = DialogsRepository<UnifiedDialogEntity>::DialogListPtr;
  using DialogPtr = std::shared_ptr<UnifiedDialogEntity>;
  using SendLaterHolder = SendLaterRepository::MessagesByDialog::Holder;

  // The modules in the order iMessage, WhatsApp, Telegram; the list never changes.
  explicit ChatModulesAggregator(std::vector<std::unique_ptr<Module>> modules);
  ~ChatModulesAggregator();
  ChatModulesAggregator(const ChatModulesAggregator&) = delete;
  ChatModulesAggregator& operator=(const ChatModulesAggregator&) = delete;

  // The modules' own entities, concatenated in module order; a new list on every change. A list
  // someone holds never changes.
  ValueNotifier<DialogListPtr>& dialogs() { return _dialogs; }

  [[nodiscard]] Subscription addOnModuleReadyCallback(std::function<void(MessengerId)> callback);
  [[nodiscard]] Subscription addOnNewMessageCallback(
      std::function<void(const NewMessageData&)> callback);
  [[nodiscard]] Subscription addOnChatMarkedAsDoneCallback(
      std::function<void(const UnifiedObjectId&, ChatMarkedAsDoneReason)> callback);

  // Null when no module has this messenger.
  Module* getModuleByMessengerId(MessengerId messengerId) const;
  // The first module of type M; NotFoundError "Module not found" when there is none.
  template <typename M = Module>
  M& getModule() const;
  // Every module's messenger, in module order, whatever its status.
  std::vector<MessengerId> getMessengerIdsFromActiveModules() const;

  // Registers every module's id kinds, in module order. The records of the shared chat model
  // map through their nlohmann serialisers and need no registration.
  void initMappers();
  // Installs the ready listeners and starts every module without waiting for any.
  void init();
  // Waits for the module's start, then follows its (new) dialogs repository.
  QCoro::Task<> reInitModule(MessengerId messengerId);
  // Signs the Telegram module out and starts it again; the others are never signed out here.
  QCoro::Task<> logout();
  // All modules at once; fails, after all have ended, when any failed.
  QCoro::Task<> checkConnection();
  // Every module's close at once, started in module order; ends once all have ended and
  // fails, after that, when any failed.
  QCoro::Task<> onAppWillClose();
  // One module after the other.
  QCoro::Task<> sendFcmToken(QString token);
  void dispose();

  // Sends, then starts marking the dialog read without waiting: that failure never fails the
  // send.
  QCoro::Task<> sendMessage(std::shared_ptr<const SendMessageDTO> dto);
  // Nothing happens without a module or a dialogs repository for the dialog's messenger.
  QCoro::Task<> markDialogRead(UnifiedObjectId dialogId,
                               ChatMarkedAsDoneReason reason = ChatMarkedAsDoneReason::readByUser);
  // The module of the first participant's messenger; iMessage without participants.
  QCoro::Task<UnifiedObjectId> createChat(std::optional<QString> title, QString text,
                                          std::vector<UnifiedObjectId> participantIds,
                                          QStringList identifiers);
  QCoro::Task<bool> userIdentificatorIsValid(MessengerId messengerId, QString identifier);
  // Every module asked at once, most relevant first; the empty query lists the titled dialogs.
  QCoro::Task<DialogList> searchDialogs(QString query);
  // From the merged list, else from the Telegram module, which also knows chats outside it.
  QCoro::Task<DialogPtr> getDialogById(UnifiedObjectId dialogId);
  QCoro::Task<DialogPtr> findDialogWithSameParticipants(
      std::vector<UnifiedObjectId> participantIds);

  std::shared_ptr<ParticipantsListState> getParticipantsListState(const UnifiedObjectId& dialogId);
  QCoro::Task<std::optional<qint64>> getParticipantIdForPersonalDialog(UnifiedObjectId dialogId);
  std::optional<qint64> getParticipantIdForPersonalDialogCached(
      const UnifiedObjectId& dialogId) const;
  // The personal dialogs with one person's accounts, cached per list of ids (in order).
  QCoro::Task<std::vector<UnifiedObjectId>> findDialogIdsForParticipant(
      std::vector<UnifiedObjectId> messengerParticipantIds);
  std::optional<std::vector<UnifiedObjectId>> getCachedDialogIdsForParticipant(
      const std::vector<UnifiedObjectId>& messengerParticipantIds) const;
  QCoro::Task<std::optional<qint64>> getParticipantId(UnifiedObjectId dialogId,
                                                      UnifiedObjectId messengerParticipantId);

  // The dialog's scheduled messages, kept while the pointer lives, also after the module
  // replaced its repository; a module without scheduled messages gives a fresh holder without a
  // value that nobody else keeps.
  std::shared_ptr<SendLaterHolder> getSendLaterMessagesForDialog(const UnifiedObjectId& dialogId);
  QCoro::Task<> addSendLaterMessage(CreateSendLaterMessageDto dto);
  QCoro::Task<> changeSendLaterMessage(CreateSendLaterMessageDto dto, UnifiedObjectId messageId);
  QCoro::Task<> deleteSendLaterMessage(UnifiedObjectId dialogId, UnifiedObjectId messageId);
  // Takes the message off the schedule and sends it; when the send fails it is scheduled again
  // (under a new id) and the failure is not reported.
  QCoro::Task<> sendLaterMessageNow(UnifiedObjectId dialogId, UnifiedObjectId messageId);

  // Resumed coroutines stop when the aggregator was disposed or destroyed meanwhile.
  std::weak_ptr<const bool> lifetime() const { return _alive; }

 private:
  struct ModuleListeners {
    Subscription status;
    Subscription dialogs;
    Subscription newMessages;
  };

  Module& moduleFor(MessengerId messengerId) const;
  void rebuildDialogs();
  // Puts the module's current list in place of its part of the merged list.
  void replaceDialogsOf(std::size_t module);
  // The merged list to change: moved out of the published one when nobody else holds that.
  DialogList takeDialogs();

  std::vector<std::unique_ptr<Module>> _modules;
  std::vector<ModuleListeners> _listeners;
  // Never a const list: takeDialogs() moves out of it.
  ValueNotifier<DialogListPtr> _dialogs{std::make_shared<DialogList>()};
  // How many dialogs of each module, in module order, the merged list holds.
  std::vector<std::size_t> _listedCounts;
  ListenerList<MessengerId> _moduleReadyCallbacks;
  ListenerList<NewMessageData> _newMessageCallbacks;
  ListenerList<UnifiedObjectId, ChatMarkedAsDoneReason> _chatMarkedAsDoneCallbacks;
  std::unordered_map<UnifiedObjectId, qint64> _personalDialogParticipants;
  QHash<QString, std::vector<UnifiedObjectId>> _participantDialogIds;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

template <typename M>
M& ChatModulesAggregator::getModule() const {
  for (const auto& module : _modules) {
    if (auto* typed = dynamic_cast<M*>(module.get())) return *typed;
  }
  throw NotFoundError("Module not found");
}

}  // namespace lumra::core
