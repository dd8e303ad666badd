/*
 * Declares palette commands that translate a choice into an app event. EventCommand holds the
 * event repository, and ChatEventCommand adds one chat parameter on top of it. The concrete
 * commands supply titles, shortcuts and icons, and send their event from runAction. For the chat
 * commands the palette first gets the parameter from inputParams, and the action later reads the
 * answer through that same parameter object.
 */
#pragma once

#include <memory>

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/events/app_events_repository.h"
#include "inbox/command_bar/bar_command.h"
#include "inbox/command_bar/params/select_chat_input_param.h"

// The commands that only send an app event for the chats page to carry out.
namespace lumra::inbox {

// A command whose action is one app event.
class EventCommand : public BarCommand {
 public:
  explicit EventCommand(core::AppEventsRepository& appEvents) : _appEvents(appEvents) {}

 protected:
  // Held by reference, so the repository must outlive the command; protected so that the runAction
  // of each subclass can send through it.
  core::AppEventsRepository& _appEvents;
};

// A command that asks for one chat, with `prompt`.
class ChatEventCommand : public EventCommand {
 public:
  // Only the prompt differs between the subclasses. The parameter is created once, here, and lives
  // as long as the command or anyone else sharing it.
  ChatEventCommand(core::AppEventsRepository& appEvents, core::ChatModulesAggregator& aggregator,
                   QString prompt)
      : EventCommand(appEvents),
        selectChatParam(std::make_shared<SelectChatInputParam>(std::move(prompt), aggregator)) {}

  // Hands out the same object on each call. A fresh parameter per call would differ from the one
  // that runAction looks its answer up with.
  std::vector<InputParamPtr> inputParams() override { return {selectChatParam}; }

  // Kept under its concrete type, because the base suggestion class has no dialog for the actions
  // to read. The pointer is const, so it cannot be switched to another parameter after
  // construction.
  const std::shared_ptr<SelectChatInputParam> selectChatParam;
};

// Moves the user to the chat search instead of asking for a chat in the palette, so it has no
// parameter; OpenChatCommand is the one that picks a chat here.
class FindChatCommand final : public EventCommand {
 public:
  using EventCommand::EventCommand;
  QString title() const override { return QStringLiteral("Find chat"); }
  QStringList alternativeTitles() const override { return {QStringLiteral("Search for a chat")}; }
  std::vector<CommandShortcutActivator> shortcuts() const override {
    // Two separate activators, not a key sequence: Command+Slash and Command+F each match on their
    // own.
    return {{Qt::Key_Slash}, {Qt::Key_F}};
  }
  std::optional<CommandIcon> icon() const override { return CommandIcon::bootstrap(0xF268); }
  bool canPrefill() const override { return false; }

 protected:
  QCoro::Task<> runAction() override;
};

class OpenChatCommand final : public ChatEventCommand {
 public:
  OpenChatCommand(core::AppEventsRepository& appEvents, core::ChatModulesAggregator& aggregator)
      : ChatEventCommand(appEvents, aggregator, QStringLiteral("Select chat to Open")) {}
  QString title() const override { return QStringLiteral("Open chat"); }
  QStringList alternativeTitles() const override { return {QStringLiteral("Open chat")}; }
  std::vector<CommandShortcutActivator> shortcuts() const override { return {{Qt::Key_O}}; }
  std::optional<CommandIcon> icon() const override { return CommandIcon::bootstrap(0xF268); }
  // Opts out of prefilling, unlike MarkChatDoneCommand, which takes the same kind of parameter but
  // leaves the base class's answer in place.
  bool canPrefill() const override { return false; }

 protected:
  QCoro::Task<> runAction() override;
};

class CreateComposeChatCommand final : public EventCommand {
 public:
  using EventCommand::EventCommand;
  QString title() const override { return QStringLiteral("Compose new message"); }
  QStringList alternativeTitles() const override {
    // Typing "new chat" finds the command through the second alternative and shows it as the row's
    // text; plain "new" already matches the title, so the title is shown.
    return {QStringLiteral("New message"), QStringLiteral("New chat")};
  }
  std::vector<CommandShortcutActivator> shortcuts() const override { return {{Qt::Key_N}}; }
  std::optional<CommandIcon> icon() const override { return CommandIcon::bootstrap(0xF268); }

 protected:
  QCoro::Task<> runAction() override;
};

// Asks for a chat and sends its id with the event; the command itself changes nothing on the chat.
class MarkChatDoneCommand final : public ChatEventCommand {
 public:
  MarkChatDoneCommand(core::AppEventsRepository& appEvents, core::ChatModulesAggregator& aggregator)
      : ChatEventCommand(appEvents, aggregator, QStringLiteral("Select chat to Mark as Done")) {}
  QString title() const override { return QStringLiteral("Mark chat as Done"); }
  QStringList alternativeTitles() const override {
    // Lets "read" find the command too; the row then says "Mark chat as Read", though the event
    // sent is the same.
    return {QStringLiteral("Mark chat as Read"), QStringLiteral("Mark done")};
  }
  std::vector<CommandShortcutActivator> shortcuts() const override { return {{Qt::Key_E}}; }
  std::optional<CommandIcon> icon() const override {
    return CommandIcon::materialOutlined(QStringLiteral("done_all"));
  }

 protected:
  QCoro::Task<> runAction() override;
};

class ToggleFocusModeCommand final : public EventCommand {
 public:
  using EventCommand::EventCommand;
  QString title() const override { return QStringLiteral("Toggle Focus Mode"); }
  // Command+S, as Command is the activator's default modifier.
  std::vector<CommandShortcutActivator> shortcuts() const override { return {{Qt::Key_S}}; }
  std::optional<CommandIcon> icon() const override {
    return CommandIcon::materialOutlined(QStringLiteral("self_improvement"));
  }

 protected:
  QCoro::Task<> runAction() override;
};

class ShowAllChatsCommand final : public EventCommand {
 public:
  using EventCommand::EventCommand;
  // The words in brackets are searched as well, so typing "unread" lists this command along with
  // ShowUnreadChatsCommand.
  QString title() const override { return QStringLiteral("Show all chats (don't filter Unread)"); }
  std::optional<core::SvgGenImage> svgIcon() const override {
    return core::assets::icons::mailOpen;
  }

 protected:
  QCoro::Task<> runAction() override;
};

// The counterpart of ShowAllChatsCommand: both send ChangeUnreadFilter and differ only in the tab
// type they pass, so the two must stay in step.
class ShowUnreadChatsCommand final : public EventCommand {
 public:
  using EventCommand::EventCommand;
  QString title() const override { return QStringLiteral("Show unread chats only"); }
  std::optional<core::SvgGenImage> svgIcon() const override {
    return core::assets::icons::mailClosed;
  }

 protected:
  QCoro::Task<> runAction() override;
};

}  // namespace lumra::inbox
