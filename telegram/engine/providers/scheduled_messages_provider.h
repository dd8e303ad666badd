#pragma once

#include <QDateTime>
#include <cstdint>
#include <vector>

#include "telegram/engine/providers/tdlib_data_updates_provider.h"
#include "telegram/engine/providers/tdlib_request_wrappers.h"

namespace lumra::telegram {

// Passes on TDLib's news that a chat's scheduled messages changed; holds the scheduled-message
// requests.
class ScheduledMessagesProvider
    : public TdlibDataUpdatesProvider<TdObject>,
      public TdlibUpdatesProviderTypicalWrappers<ScheduledMessagesProvider> {
 public:
  ScheduledMessagesProvider() : TdlibDataUpdatesProvider("ScheduledMessagesProvider") {}

  QCoro::Task<std::vector<nlohmann::json>> getScheduledMessages(std::int64_t chatId);
  // Sent silently at `sendTime`, to the second; `inputText` is an inputMessageText.
  QCoro::Task<nlohmann::json> sendScheduledMessage(std::int64_t chatId, nlohmann::json inputText,
                                                   QDateTime sendTime);
  QCoro::Task<> editScheduledMessageDate(std::int64_t chatId, std::int64_t messageId,
                                         QDateTime sendTime);

 protected:
  void updatesListener(const TdObject& object) override;
};

}  // namespace lumra::telegram
