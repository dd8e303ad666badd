/*
 * Sets up the parameters for scheduling a message and drives the chat view through two application
 * events. The first event focuses the chat and, after a short wait, the second carries the date,
 * the type and the same dialog id. Nothing is sent to the chat partner here.
 */
#include "inbox/command_bar/commands/send_later_commands.h"

#include <QCoroTimer>

namespace lumra::inbox {

// The type parameter is built from *selectDateParam, so the date parameter must exist first.
// Members are initialised in the order the class declares them, so selectDateParam has to stay
// declared above sendLaterTypeParam.
SendLaterCommand::SendLaterCommand(core::AppEventsRepository& appEvents,
                                   core::ChatModulesAggregator& aggregator,
                                   std::function<bool()> is24HourFormat, const core::Clock& clock)
    : selectChatParam(std::make_shared<SelectChatInputParam>(
          QStringLiteral("Select chat to schedule a message"), aggregator)),
      selectDateParam(std::make_shared<DateInputParam>(QStringLiteral("Input time to send later"),
                                                       std::move(is24HourFormat), clock)),
      sendLaterTypeParam(std::make_shared<SendLaterTypeInputParam>(
          QStringLiteral("Select type to send later"), *selectDateParam,
          core::SendLaterMessageType::ifNoReply)),
      _appEvents(appEvents) {}

QCoro::Task<> SendLaterCommand::runAction() {
  // Everything needed after the sleep is put into locals first, the events reference included, so
  // the resumed part reads no member of the command.
  const auto dialogId = getInputParam(*selectChatParam)->dialog->id();
  const auto date = getInputParam(*selectDateParam)->date;
  const auto type = getInputParam(*sendLaterTypeParam)->type;
  auto& appEvents = _appEvents;
  appEvents.sendEvent(core::FocusChat(dialogId));
  co_await QCoro::sleepFor(kChatViewDelay);
  appEvents.sendEvent(core::EnableSendLaterMessageMode(date, type, dialogId));
}

// Starts from the type the message already has, where SendLaterCommand starts from ifNoReply. Here
// too the date parameter must be declared before the type parameter that refers to it.
ReSelectSendLaterTimeCommand::ReSelectSendLaterTimeCommand(QString prompt,
                                                           std::function<bool()> is24HourFormat,
                                                           const core::Clock& clock,
                                                           core::SendLaterMessageType currentType)
    : dateInputParam(
          std::make_shared<DateInputParam>(std::move(prompt), std::move(is24HourFormat), clock)),
      sendLaterTypeParam(std::make_shared<SendLaterTypeInputParam>(
          QStringLiteral("Select type to send later"), *dateInputParam, currentType)) {}

}  // namespace lumra::inbox
