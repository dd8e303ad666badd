#pragma once

#include <QCoroTask>
#include <QString>
#include <concepts>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/chat_model/enums.h"
#include "core/chat_model/new_message_data.h"
#include "core/chat_model/send_message_dto.h"
#include "core/ids/unified_object_id.h"
#include "core/observable.h"

namespace lumra::core {

// A dialog entity: owned by its repository, which disposes it.
template <typename T>
concept DialogEntity = requires(T& entity) {
  entity.dispose();
};

// One messenger's dialog list, sending, reading, searching and new-message events.
template <DialogEntity T>
class DialogsRepository {
 public:
  using DialogList = std::vector<std::shared_ptr<T>>;
  // Every change is a new list object, so listeners run even when the entities are the same.
  using DialogListPtr = std::shared_ptr<const DialogList>;
  using NewMessageCallback = std::function<void(const NewMessageData&)>;

  DialogsRepository() = default;
  virtual ~DialogsRepository() = default;
  DialogsRepository(const DialogsRepository&) = delete;
  DialogsRepository& operator=(const DialogsRepository&) = delete;

  ValueNotifier<DialogListPtr>& dialogs() { return _dialogs; }
  ValueNotifier<DialogsSyncStatus>& syncStatus() { return _syncStatus; }

  virtual QCoro::Task<> sync() = 0;
  // Implementations fail for a kind of request they do not support.
  virtual QCoro::Task<> sendMessage(std::shared_ptr<const SendMessageDTO> dto) = 0;
  virtual QCoro::Task<> markRead(UnifiedObjectId dialogId) = 0;
  // Matching dialogs, each with its relevance in the entity's score.
  virtual QCoro::Task<DialogList> searchDialogs(QString query) = 0;
  // Null when there is no such dialog.
  virtual QCoro::Task<std::shared_ptr<T>> getDialogById(UnifiedObjectId dialogId) = 0;

  [[nodiscard]] Subscription addNewMessageCallback(NewMessageCallback callback) {
    return _newMessageCallbacks.listen(std::move(callback));
  }

  // Calls the callbacks registered when the call starts, in registration order; a failing
  // callback stops the rest and its failure reaches the caller.
  void notifyNewMessage(const NewMessageData& data) const { _newMessageCallbacks.call(data); }

  virtual void clearData() {
    disposeEntities();
    publishDialogs({});
  }

  virtual void dispose() {
    disposeEntities();
    _dialogs.dispose();
  }

 protected:
  void publishDialogs(DialogList dialogs) {
    _dialogs.set(std::make_shared<DialogList>(std::move(dialogs)));
  }

  // The published list, to be changed and published again before anything else runs: taken
  // over when the notifier alone holds it, so a page that only adds costs no copy of the whole
  // list; copied when someone kept it. The lists are made non-const so they may be taken.
  DialogList takeDialogs() {
    const DialogListPtr& current = _dialogs.value();
    if (current.use_count() == 1) return std::move(const_cast<DialogList&>(*current));
    return *current;
  }

 private:
  void disposeEntities() {
    // Holds the list being disposed, whatever an entity's dispose publishes meanwhile.
    const DialogListPtr current = _dialogs.value();
    for (const auto& entity : *current) entity->dispose();
  }

  ValueNotifier<DialogListPtr> _dialogs{std::make_shared<DialogList>()};
  ValueNotifier<DialogsSyncStatus> _syncStatus{DialogsSyncStatus::init};
  ListenerList<NewMessageData> _newMessageCallbacks;
};

}  // namespace lumra::core
