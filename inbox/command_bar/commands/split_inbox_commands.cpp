/*
 * Each command reads its chosen values and awaits one call on the shared split inbox repository.
 * Three of them have a fixed parameter list. Removing a chat works in two stages instead: choosing
 * the inbox triggers onInputParamSelected(), which builds the chat parameter for that inbox, and
 * inputParams() then lists it as well.
 */
#include "inbox/command_bar/commands/split_inbox_commands.h"

namespace lumra::inbox {

CreateSplitInboxCommand::CreateSplitInboxCommand(features::SplitInboxesRepository& splitInboxes)
    : SplitInboxCommand(splitInboxes),
      selectNewInboxName(std::make_shared<StringInputParam>(
          QStringLiteral("e.g. \"Work\", \"Clients\", \"Friends\""),
          QStringLiteral("New Split Inbox named:"))) {}

QCoro::Task<> CreateSplitInboxCommand::runAction() {
  const auto name = getInputParam(*selectNewInboxName)->text.trimmed();
  // Tested after trimming, so "   " ends here, while " Work " goes on as "Work".
  if (name.isEmpty()) co_return;
  co_await _splitInboxes.createSplitInbox(name);
}

AddChatToSplitInboxCommand::AddChatToSplitInboxCommand(
    features::SplitInboxesRepository& splitInboxes, core::ChatModulesAggregator& aggregator)
    : SplitInboxCommand(splitInboxes),
      selectChatParam(std::make_shared<SelectChatInputParam>(
          QStringLiteral("Select chat to add to a split inbox"), aggregator)),
      selectSplitInboxParam(std::make_shared<SelectSplitInboxInputParam>(
          QStringLiteral("Select Split Inbox"), splitInboxes)) {}

QCoro::Task<> AddChatToSplitInboxCommand::runAction() {
  const auto inbox = getInputParam(*selectSplitInboxParam)->splitInbox;
  const auto dialog = getInputParam(*selectChatParam)->dialog;
  co_await _splitInboxes.addChatToSplitInbox(inbox, dialog);
}

RemoveSplitInboxCommand::RemoveSplitInboxCommand(features::SplitInboxesRepository& splitInboxes)
    : SplitInboxCommand(splitInboxes),
      selectSplitInboxParam(std::make_shared<SelectSplitInboxInputParam>(
          QStringLiteral("Select split inbox to delete"), splitInboxes)) {}

QCoro::Task<> RemoveSplitInboxCommand::runAction() {
  const auto inbox = getInputParam(*selectSplitInboxParam)->splitInbox;
  co_await _splitInboxes.deleteSplitInbox(inbox);
}

RemoveChatFromSplitInboxCommand::RemoveChatFromSplitInboxCommand(
    features::SplitInboxesRepository& splitInboxes, core::ChatModulesAggregator& aggregator)
    : SplitInboxCommand(splitInboxes),
      selectSplitInboxParam(std::make_shared<SelectSplitInboxInputParam>(
          QStringLiteral("Select split inbox"), splitInboxes)),
      _aggregator(aggregator) {}

// The list grows from one entry to two once an inbox is chosen, so a list fetched before that
// choice is out of date.
std::vector<InputParamPtr> RemoveChatFromSplitInboxCommand::inputParams() {
  if (!_selectChatParam) return {selectSplitInboxParam};
  return {selectSplitInboxParam, _selectChatParam};
}

void RemoveChatFromSplitInboxCommand::onInputParamSelected(const CommandInputParam& param) {
  // Compared by address, so only this command's own inbox parameter counts. Without this check,
  // choosing a chat would replace the very parameter that holds the choice.
  if (&param != selectSplitInboxParam.get()) return;
  const auto inbox = getInputParam(*selectSplitInboxParam)->splitInbox;
  // A second choice of inbox replaces the parameter, so a chat picked from the former inbox does
  // not carry over. For an inbox named Work the prompt reads "Select chat to remove from Work".
  _selectChatParam = std::make_shared<SelectInboxChatInputParam>(
      QStringLiteral("Select chat to remove from ") + inbox.name, _aggregator, _splitInboxes,
      inbox);
}

QCoro::Task<> RemoveChatFromSplitInboxCommand::runAction() {
  // Still null when no inbox was selected; the dereference below depends on this check.
  if (!_selectChatParam) co_return;
  const auto inbox = getInputParam(*selectSplitInboxParam)->splitInbox;
  const auto dialog = getInputParam(*_selectChatParam)->dialog;
  co_await _splitInboxes.removeChatFromSplitInbox(inbox, dialog);
}

}  // namespace lumra::inbox
