/*
 * Two commands that change whether a chat is muted share a base that builds the chat parameter and
 * holds the settings writer. A command lists its parameters through inputParams() and acts on the
 * chosen values in runAction(). The toggle needs just the chat, while the timed mute also needs a
 * moment, so it adds a date parameter of its own.
 */
#pragma once

#include <memory>

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/clock.h"
#include "features/notifications/notification_settings_writer.h"
#include "inbox/command_bar/bar_command.h"
#include "inbox/command_bar/params/date_input_param.h"
#include "inbox/command_bar/params/select_chat_input_param.h"

// The commands that mute a chat inside the app.
namespace lumra::inbox {

// Leaves the title, the parameter list and the action to the derived commands. The writer is held
// by reference and not owned, so it must outlive the command.
class MuteCommand : public BarCommand {
 public:
  MuteCommand(core::ChatModulesAggregator& aggregator,
              features::NotificationSettingsWriter& notificationFilter, QString prompt)
      : selectChatParam(std::make_shared<SelectChatInputParam>(std::move(prompt), aggregator)),
        _notificationFilter(notificationFilter) {}
  std::optional<CommandIcon> icon() const override {
    return CommandIcon::materialOutlined(QStringLiteral("notifications_active"));
  }

  // Made once and never replaced, so each inputParams() call hands out the same object.
  const std::shared_ptr<SelectChatInputParam> selectChatParam;

 protected:
  features::NotificationSettingsWriter& _notificationFilter;
};

// Mutes an unmuted chat for good, unmutes a muted one.
class ToggleMuteChatCommand final : public MuteCommand {
 public:
  ToggleMuteChatCommand(core::ChatModulesAggregator& aggregator,
                        features::NotificationSettingsWriter& notificationFilter)
      : MuteCommand(aggregator, notificationFilter, QStringLiteral("Select chat to Mute/Unmute")) {}
  QString title() const override { return QStringLiteral("Mute/Unmute chat"); }
  QStringList alternativeTitles() const override {
    return {QStringLiteral("Turn on/off notifications"), QStringLiteral("Toggle chat mute")};
  }
  std::vector<InputParamPtr> inputParams() override { return {selectChatParam}; }

 protected:
  QCoro::Task<> runAction() override;
};

// A mute that ends by itself at the chosen time.
class MuteUntilChatCommand final : public MuteCommand {
 public:
  // The format is passed as a callback instead of a plain bool because the date parameter asks it
  // again for each suggestion. The clock is kept by reference there, so it must outlive this
  // command.
  MuteUntilChatCommand(core::ChatModulesAggregator& aggregator,
                       features::NotificationSettingsWriter& notificationFilter,
                       std::function<bool()> is24HourFormat, const core::Clock& clock)
      : MuteCommand(aggregator, notificationFilter, QStringLiteral("Select chat to Mute until")),
        dateInputParam(std::make_shared<DateInputParam>(QStringLiteral("Mute until"),
                                                        std::move(is24HourFormat), clock)) {}
  QString title() const override { return QStringLiteral("Mute chat until"); }
  QStringList alternativeTitles() const override {
    return {QStringLiteral("Turn off notifications until")};
  }
  // The order matters: the chat comes first, then the time.
  std::vector<InputParamPtr> inputParams() override { return {selectChatParam, dateInputParam}; }

  const std::shared_ptr<DateInputParam> dateInputParam;

 protected:
  QCoro::Task<> runAction() override;
};

}  // namespace lumra::inbox
