/*
 * Narrows the aggregator's chat search to the members of one split inbox, by collecting the member
 * ids first and dropping each found dialog whose id is not among them.
 */
#include "inbox/command_bar/params/select_inbox_chat_input_param.h"

#include <QSet>

#include "inbox/command_bar/params/select_chat_input_param.h"

namespace lumra::inbox {

QCoro::Task<SuggestionList> SelectInboxChatInputParam::suggestionsFetcher(QString query) {
  QSet<QString> members;
  // While no memberships are loaded the set stays empty, so no chat is offered.
  if (const auto& chats = _splitInboxes.splitInboxChats().data()) {
    for (const auto& membership : *chats)
      if (membership.splitInboxId == _splitInbox.id) members.insert(membership.chatId.value());
  }
  auto dialogs = co_await _aggregator.searchDialogs(std::move(query));
  std::erase_if(dialogs, [&](const auto& dialog) { return !members.contains(dialog->id().value()); });
  co_return chatSuggestions(dialogs);
}

}  // namespace lumra::inbox
