#pragma once

#include <QCoroTask>
#include <vector>

#include "core/chat_model/enums.h"
#include "core/chat_model/send_later_message.h"
#include "core/ids/unified_object_id.h"
#include "core/update_notifier.h"

namespace lumra::core {

// One messenger's scheduled messages, observable per dialog; a dialog for which nothing was
// stored has no value.
class SendLaterRepository {
 public:
  using MessagesByDialog = UpdateNotifier<UnifiedObjectId, std::vector<SendLaterMessageEntity>>;

  SendLaterRepository() = default;
  virtual ~SendLaterRepository() = default;
  SendLaterRepository(const SendLaterRepository&) = delete;
  SendLaterRepository& operator=(const SendLaterRepository&) = delete;

  MessagesByDialog& sendLaterMessages() { return _sendLaterMessages; }

  virtual QCoro::Task<> addSendLaterMessage(CreateSendLaterMessageDto dto) = 0;
  // Replaces the scheduled message `messageId` by the request's content.
  virtual QCoro::Task<> changeSendLaterMessage(CreateSendLaterMessageDto dto,
                                               UnifiedObjectId messageId) = 0;
  virtual QCoro::Task<> deleteSendLaterMessage(UnifiedObjectId dialogId,
                                               UnifiedObjectId messageId) = 0;

  virtual void clearData() { _sendLaterMessages.deleteAll(); }
  // A module's log-out: empties what belongs to that messenger. A store shared by several
  // modules keeps the others' values.
  virtual void clearData(MessengerId /*messenger*/) { clearData(); }

 private:
  MessagesByDialog _sendLaterMessages;
};

}  // namespace lumra::core
