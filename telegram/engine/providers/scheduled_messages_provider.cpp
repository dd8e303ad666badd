/*
 * Forwards updateChatHasScheduledMessages to the stream's listeners and builds the requests that
 * list, send and reschedule a chat's scheduled messages. Requests go through the typical wrappers,
 * which check the answer's type and throw TdlibCoreException on anything else. Sending and
 * rescheduling share sendAt, so both express the time in the same way.
 */
#include "telegram/engine/providers/scheduled_messages_provider.h"

#include "telegram/engine/tdlib/td_fields.h"

namespace lumra::telegram {

namespace {
using nlohmann::json;

// TDLib takes Unix seconds, so milliseconds are dropped: a time 1700000000900 ms after the epoch
// gives send_date 1700000000.
json sendAt(const QDateTime& time) {
  return {{"@type", "messageSchedulingStateSendAtDate"}, {"send_date", time.toSecsSinceEpoch()}};
}

// The scheduling_state is what makes a message scheduled; without it TDLib would send the message
// at once.
json scheduledSendOptions(const QDateTime& time) {
  return {{"@type", "messageSendOptions"},
          {"direct_messages_chat_topic_id", 0},
          {"disable_notification", true},
          {"from_background", false},
          {"protect_content", false},
          {"allow_paid_broadcast", false},
          {"paid_message_star_count", 0},
          {"update_order_of_installed_sticker_sets", false},
          {"scheduling_state", sendAt(time)},
          {"effect_id", 0},
          {"sending_id", 0},
          {"only_preview", false}};
}
}  // namespace

void ScheduledMessagesProvider::updatesListener(const TdObject& object) {
  if (td::typeOf(*object) == "updateChatHasScheduledMessages") update(object);
}

QCoro::Task<std::vector<json>> ScheduledMessagesProvider::getScheduledMessages(
    std::int64_t chatId) {
  // A failed request throws out of the co_await below, so an empty result means that the answer
  // held no messages and never that the request failed.
  auto messages = tdlibGetAnySingleBasicWrapper(
      "messages", {{"@type", "getChatScheduledMessages"}, {"chat_id", chatId}});
  co_return td::messagesOf(co_await std::move(messages));
}

QCoro::Task<json> ScheduledMessagesProvider::sendScheduledMessage(std::int64_t chatId,
                                                                  json inputText,
                                                                  QDateTime sendTime) {
  // Not a coroutine itself: the arguments are moved into the wrapper's task, which owns them while
  // the request runs. A failure reaches the caller when it awaits that task.
  return tdlibGetAnySingleBasicWrapper("message",
                                       {{"@type", "sendMessage"},
                                        {"chat_id", chatId},
                                        {"message_thread_id", 0},
                                        {"options", scheduledSendOptions(sendTime)},
                                        {"input_message_content", std::move(inputText)}});
}

QCoro::Task<> ScheduledMessagesProvider::editScheduledMessageDate(std::int64_t chatId,
                                                                  std::int64_t messageId,
                                                                  QDateTime sendTime) {
  // Changes the time alone, leaving the content as it is, and expects a plain ok instead of the
  // message.
  return tdlibOkActionWrapper({{"@type", "editMessageSchedulingState"},
                               {"chat_id", chatId},
                               {"message_id", messageId},
                               {"scheduling_state", sendAt(sendTime)}});
}

}  // namespace lumra::telegram
