/*
 * Mirrors Telegram's scheduled messages into the send-later lists, one list per chat. Adding,
 * changing and deleting only send requests and leave the lists alone; the lists change through
 * loadScheduledMessages, which replaces a chat's list, and onMessageUpdate, which adds or removes
 * single entries. Each operation calls follow first, so that the updates its request causes are
 * heard from the account now running.
 */
#include "telegram/module/send_later/tg_send_later_repository.h"

#include <algorithm>

#include "core/ids/telegram_object_id.h"
#include "core/require_alive.h"
#include "telegram/engine/providers/messages_provider.h"
#include "telegram/engine/providers/scheduled_messages_provider.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/engine/text/message_content_text.h"
#include "telegram/module/tg_message_dto.h"

namespace lumra::telegram {

namespace {

using nlohmann::json;

std::int64_t nativeOf(const core::UnifiedObjectId& id) {
  return id.as<core::TelegramObjectId>().nativeValue();
}

// The entry of a message scheduled for a date; none for any other message.
std::optional<core::SendLaterMessageEntity> entryOf(const json& message) {
  // A message without a scheduling state, or one to be sent when the recipient comes online, has
  // no date to show and gives no entry.
  const json& state = td::objectField(message, "scheduling_state");
  if (td::typeOf(state) != "messageSchedulingStateSendAtDate") return std::nullopt;
  // Content that yields no plain text gives an entry with empty text rather than no entry. The
  // send date arrives as Unix time in seconds.
  return core::SendLaterMessageEntity{
      .messageId = core::TelegramObjectId(td::idOf(message)),
      .dialogId = core::TelegramObjectId(td::chatIdOf(message)),
      .messageText = StringMessageContent::plainTextSync(td::objectField(message, "content"))
                         .value_or(QString()),
      .sendDate = QDateTime::fromSecsSinceEpoch(td::int64Field(state, "send_date")),
      .status = core::SendLaterMessageStatus::pending,
      .type = core::SendLaterMessageType::regardless};
}

}  // namespace

TgSendLaterRepository::TgSendLaterRepository(
    std::function<MessagesProvider&()> messages,
    std::function<ScheduledMessagesProvider&()> scheduledMessages)
    : _messages(std::move(messages)), _scheduledMessages(std::move(scheduledMessages)) {
  follow();
}

void TgSendLaterRepository::follow() {
  MessagesProvider* provider = nullptr;
  try {
    provider = &_messages();
  } catch (...) {
    return;  // no account runs yet; the next operation follows the one that does
  }
  // The old provider is compared by address and not dereferenced, so _followed may outlast it. An
  // inactive subscription is renewed even when the address is the same.
  if (provider == _followed && _updates.active()) return;
  _followed = provider;
  _updates = provider->filter({"updateMessageSendSucceeded", "updateDeleteMessages"},
                              [this](const MessageUpdate& item) { onMessageUpdate(*item.update); });
}

// Handles the two update types follow asks for; whatever is not a successful send is treated as a
// deletion, so another type added to the filter needs its own branch here.
void TgSendLaterRepository::onMessageUpdate(const json& update) {
  if (td::typeOf(update) == "updateMessageSendSucceeded") {
    // Ordinary messages report success through the same update; entryOf sorts them out.
    const auto entry = entryOf(td::messageOf(update));
    if (!entry) return;
    auto& holder = sendLaterMessages()[entry->dialogId];
    // A chat whose list was not loaded yet starts from an empty one. The copy is changed and set
    // as a whole.
    auto entries = holder.value().value_or(std::vector<core::SendLaterMessageEntity>{});
    // A load may already have brought this message, and it must not be listed twice.
    if (std::ranges::any_of(entries,
                            [&](const auto& e) { return e.messageId == entry->messageId; }))
      return;
    entries.push_back(*entry);
    holder.set(std::move(entries));
    return;
  }
  // Message ids count per chat: only the update's chat loses entries.
  const core::TelegramObjectId dialogId(td::chatIdOf(update));
  const auto& current = sendLaterMessages().value(dialogId);
  if (!current) return;
  const auto deleted = td::messageIdsOf(update);
  auto entries = *current;
  // With entries 5, 7 and 9 and deleted ids 7 and 8, entries 5 and 9 remain; an id that is not
  // listed has no effect.
  std::erase_if(entries, [&](const core::SendLaterMessageEntity& entry) {
    return std::ranges::find(deleted, nativeOf(entry.messageId)) != deleted.end();
  });
  sendLaterMessages()[dialogId].set(std::move(entries));
}

QCoro::Task<> TgSendLaterRepository::loadScheduledMessages(core::UnifiedObjectId dialogId) {
  follow();
  const std::weak_ptr<const bool> alive = _alive;
  std::vector<json> messages;
  // The provider look-up is inside the try as well, so having no running account ends the load as
  // quietly as a failed request.
  try {
    auto loading = _scheduledMessages().getScheduledMessages(nativeOf(dialogId));
    messages = co_await std::move(loading);
  } catch (...) {
    co_return;  // the list stays as it was
  }
  if (alive.expired()) co_return;
  std::vector<core::SendLaterMessageEntity> entries;
  for (const json& message : messages)
    if (auto entry = entryOf(message)) entries.push_back(std::move(*entry));
  // A chat without dated messages gets an empty list, which differs from having no value at all.
  sendLaterMessages()[dialogId].set(std::move(entries));
}

QCoro::Task<> TgSendLaterRepository::addSendLaterMessage(core::CreateSendLaterMessageDto dto) {
  follow();
  auto sending = _scheduledMessages().sendScheduledMessage(
      nativeOf(dto.dialogId), inputMessageText(dto.messageText), dto.sendDate);
  // Nothing is listed here; the entry comes from onMessageUpdate. A failed request reaches the
  // caller as an exception.
  co_await std::move(sending);
}

QCoro::Task<> TgSendLaterRepository::changeSendLaterMessage(core::CreateSendLaterMessageDto dto,
                                                            core::UnifiedObjectId messageId) {
  follow();
  const std::int64_t chatId = nativeOf(dto.dialogId);
  const std::int64_t message = nativeOf(messageId);
  const std::weak_ptr<const bool> alive = _alive;
  auto editing = _messages().editMessage(chatId, message, inputMessageText(dto.messageText));
  co_await std::move(editing);
  // The next step calls through a member, so the repository must still exist after the text edit.
  core::requireAlive(alive, "TgSendLaterRepository");
  auto rescheduling = _scheduledMessages().editScheduledMessageDate(chatId, message, dto.sendDate);
  co_await std::move(rescheduling);
}

QCoro::Task<> TgSendLaterRepository::deleteSendLaterMessage(core::UnifiedObjectId dialogId,
                                                            core::UnifiedObjectId messageId) {
  follow();
  auto deleting = _messages().deleteMessage(nativeOf(dialogId), {nativeOf(messageId)});
  co_await std::move(deleting);
}

}  // namespace lumra::telegram
