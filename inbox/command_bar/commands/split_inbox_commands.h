/*
 * Four commands share a base that supplies their icon, their sort priority and the repository they
 * change. Creating and deleting need one value each, while adding and removing a chat need both a
 * chat and an inbox. The add command takes any chat and then an inbox; the remove command reverses
 * this, because its chat list depends on the inbox.
 */
#pragma once

#include <memory>

#include "core/aggregator/chat_modules_aggregator.h"
#include "features/split_inboxes/split_inboxes_repository.h"
#include "inbox/command_bar/bar_command.h"
#include "inbox/command_bar/params/select_chat_input_param.h"
#include "inbox/command_bar/params/select_inbox_chat_input_param.h"
#include "inbox/command_bar/params/select_split_inbox_input_param.h"
#include "inbox/command_bar/params/string_input_param.h"

// The commands that create, fill, empty and delete split inboxes.
namespace lumra::inbox {

// The repository is not owned and must outlive the command; derived classes use it both for their
// writes and to fill their inbox parameters.
class SplitInboxCommand : public BarCommand {
 public:
  explicit SplitInboxCommand(features::SplitInboxesRepository& splitInboxes)
      : _splitInboxes(splitInboxes) {}
  std::optional<CommandIcon> icon() const override { return CommandIcon::bootstrap(0xF42F); }
  // None of the derived commands overrides this, so they all sort with the same priority.
  int sortPriority() const override { return 1; }

 protected:
  features::SplitInboxesRepository& _splitInboxes;
};

class CreateSplitInboxCommand final : public SplitInboxCommand {
 public:
  explicit CreateSplitInboxCommand(features::SplitInboxesRepository& splitInboxes);
  QString title() const override { return QStringLiteral("New split inbox"); }
  std::vector<InputParamPtr> inputParams() override { return {selectNewInboxName}; }

  const std::shared_ptr<StringInputParam> selectNewInboxName;

 protected:
  // A blank name creates nothing.
  QCoro::Task<> runAction() override;
};

// Both parameters are independent of each other, so they can be built in the constructor and the
// list never changes.
class AddChatToSplitInboxCommand final : public SplitInboxCommand {
 public:
  AddChatToSplitInboxCommand(features::SplitInboxesRepository& splitInboxes,
                             core::ChatModulesAggregator& aggregator);
  QString title() const override { return QStringLiteral("Add to split inbox"); }
  std::vector<InputParamPtr> inputParams() override {
    return {selectChatParam, selectSplitInboxParam};
  }
  // The only command here that declines prefilled values.
  bool canPrefill() const override { return false; }

  const std::shared_ptr<SelectChatInputParam> selectChatParam;
  const std::shared_ptr<SelectSplitInboxInputParam> selectSplitInboxParam;

 protected:
  QCoro::Task<> runAction() override;
};

// Deletes the inbox as a whole; RemoveChatFromSplitInboxCommand takes out a single chat.
class RemoveSplitInboxCommand final : public SplitInboxCommand {
 public:
  explicit RemoveSplitInboxCommand(features::SplitInboxesRepository& splitInboxes);
  QString title() const override { return QStringLiteral("Delete split inbox"); }
  std::vector<InputParamPtr> inputParams() override { return {selectSplitInboxParam}; }

  const std::shared_ptr<SelectSplitInboxInputParam> selectSplitInboxParam;

 protected:
  QCoro::Task<> runAction() override;
};

// Asks for the inbox first, then for one of its chats.
class RemoveChatFromSplitInboxCommand final : public SplitInboxCommand {
 public:
  RemoveChatFromSplitInboxCommand(features::SplitInboxesRepository& splitInboxes,
                                  core::ChatModulesAggregator& aggregator);
  QString title() const override { return QStringLiteral("Remove chat from split inbox"); }
  std::vector<InputParamPtr> inputParams() override;

  const std::shared_ptr<SelectSplitInboxInputParam> selectSplitInboxParam;
  // Made anew over each chosen inbox; null until one is chosen.
  std::shared_ptr<SelectInboxChatInputParam> selectChatParam() const { return _selectChatParam; }

 protected:
  QCoro::Task<> runAction() override;
  // Must run for the inbox choice before inputParams() can offer the chat parameter.
  void onInputParamSelected(const CommandInputParam& param) override;

 private:
  // Kept because a chat parameter is built at each inbox choice, not just in the constructor as in
  // AddChatToSplitInboxCommand.
  core::ChatModulesAggregator& _aggregator;
  // Not const, unlike the other parameters, since onInputParamSelected() replaces it.
  std::shared_ptr<SelectInboxChatInputParam> _selectChatParam;
};

}  // namespace lumra::inbox
