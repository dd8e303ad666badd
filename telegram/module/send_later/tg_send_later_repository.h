#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/chat_module/send_later_repository.h"
#include "core/observable.h"

namespace lumra::telegram {

class MessagesProvider;
class ScheduledMessagesProvider;

// Telegram's scheduled messages as send-later entries: Telegram keeps and sends them, this
// mirrors each chat's list and turns adding, changing and deleting into TDLib requests. A new
// message is listed once TDLib reports it sent to the schedule; a deleted one leaves when TDLib
// reports the deletion. The send-later type is not Telegram's: every message is sent at its
// time. GUI thread only.
class TgSendLaterRepository final : public core::SendLaterRepository {
 public:
  // The current account's providers; each throws when no account runs.
  TgSendLaterRepository(std::function<MessagesProvider&()> messages,
                        std::function<ScheduledMessagesProvider&()> scheduledMessages);

  QCoro::Task<> addSendLaterMessage(core::CreateSendLaterMessageDto dto) override;
  // Edits the text, then the date; a refused text edit leaves the date. The list shows the
  // change after the next load.
  QCoro::Task<> changeSendLaterMessage(core::CreateSendLaterMessageDto dto,
                                       core::UnifiedObjectId messageId) override;
  QCoro::Task<> deleteSendLaterMessage(core::UnifiedObjectId dialogId,
                                       core::UnifiedObjectId messageId) override;
  // The chat's scheduled messages in TDLib's order; on any failure the list stays as it was.
  QCoro::Task<> loadScheduledMessages(core::UnifiedObjectId dialogId);

 private:
  // Follows the current account's message updates, again after the account changed.
  void follow();
  void onMessageUpdate(const nlohmann::json& update);

  std::function<MessagesProvider&()> _messages;
  std::function<ScheduledMessagesProvider&()> _scheduledMessages;
  MessagesProvider* _followed = nullptr;
  core::Subscription _updates;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::telegram
