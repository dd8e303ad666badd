#pragma once

#include <chrono>
#include <memory>

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/clock.h"
#include "core/events/app_events_repository.h"
#include "inbox/command_bar/bar_command.h"
#include "inbox/command_bar/params/date_input_param.h"
#include "inbox/command_bar/params/select_chat_input_param.h"
#include "inbox/command_bar/params/send_later_type_input_param.h"

// The commands that schedule a message.
namespace lumra::inbox {

// Focuses the chat, then puts its chat view into send-later mode with the chosen time and type.
class SendLaterCommand final : public BarCommand {
 public:
  // Gives the chat view of the focused chat time to appear before the mode is sent; a later
  // view still takes the mode from the send-later hand-off.
  static constexpr std::chrono::milliseconds kChatViewDelay{10};

  SendLaterCommand(core::AppEventsRepository& appEvents, core::ChatModulesAggregator& aggregator,
                   std::function<bool()> is24HourFormat, const core::Clock& clock);
  QString title() const override { return QStringLiteral("Send Later"); }
  QStringList alternativeTitles() const override { return {QStringLiteral("Schedule message")}; }
  std::vector<CommandShortcutActivator> shortcuts() const override { return {{Qt::Key_L}}; }
  std::optional<CommandIcon> icon() const override {
    return CommandIcon::material(QStringLiteral("schedule"));
  }
  std::vector<InputParamPtr> inputParams() override {
    return {selectChatParam, selectDateParam, sendLaterTypeParam};
  }

  const std::shared_ptr<SelectChatInputParam> selectChatParam;
  const std::shared_ptr<DateInputParam> selectDateParam;
  const std::shared_ptr<SendLaterTypeInputParam> sendLaterTypeParam;

 protected:
  QCoro::Task<> runAction() override;

 private:
  core::AppEventsRepository& _appEvents;
};

// Asks for a new time (and type) of one scheduled message; its creator reads them in a
// completion callback. Never bound to the prefill context.
class ReSelectSendLaterTimeCommand final : public BarCommand {
 public:
  ReSelectSendLaterTimeCommand(QString prompt, std::function<bool()> is24HourFormat,
                               const core::Clock& clock, core::SendLaterMessageType currentType);
  QString title() const override { return QStringLiteral("Input time"); }
  int sortPriority() const override { return 1; }
  std::vector<InputParamPtr> inputParams() override { return {dateInputParam, sendLaterTypeParam}; }

  const std::shared_ptr<DateInputParam> dateInputParam;
  const std::shared_ptr<SendLaterTypeInputParam> sendLaterTypeParam;

 protected:
  QCoro::Task<> runAction() override { co_return; }
};

}  // namespace lumra::inbox
