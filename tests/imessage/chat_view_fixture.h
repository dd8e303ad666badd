#pragma once

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <map>

#include "chat_messages_fixture.h"
#include "conversation/conversation_fixture.h"
#include "conversation/message_list/message_list_view.h"
#include "core/events/send_later_mode_hand_off.h"
#include "core/ui/toast.h"
#include "features/drafts/drafts_repository.h"
#include "features/drafts/drafts_sqlite_ds.h"
#include "imessage/chat_view/imessage_chat_view.h"
#include "imessage/chat_view/imessage_dialogs_access.h"

namespace lumra::imessage {

// The dialogs repository as the chat view sees it: the message lists the test opened, a
// listed dialog when the test sets one, and the row actions recorded or made to fail.
class FakeIMessageDialogs final : public IMessageDialogsAccess {
 public:
  struct Toggle {
    QString messageGuid;
    MessageReactionType type;
  };

  IMessageChatMessagesState* messagesState(const IMessageObjectId& dialogId) override {
    const auto it = states.find(dialogId.nativeValue());
    return it == states.end() ? nullptr : it->second;
  }
  QCoro::Task<> sync() override {
    ++syncs;
    if (onSync) onSync();
    co_return;
  }
  std::shared_ptr<core::UnifiedDialogEntity> currentDialog(const IMessageObjectId&) const override {
    return dialog;
  }
  QCoro::Task<> toggleReaction(IMessageObjectId, IMessageObjectId messageId,
                               MessageReactionType type) override {
    toggles.push_back({messageId.nativeValue(), type});
    if (failToggles) throw std::runtime_error("Timeout waiting for message");
    co_return;
  }
  QCoro::Task<> retryToSendMessage(IMessageObjectId, core::TemporaryObjectId id) override {
    retried.push_back(id.value());
    co_return;
  }
  QCoro::Task<> removeUnsentMessage(IMessageObjectId, core::TemporaryObjectId id) override {
    removed.push_back(id.value());
    co_return;
  }

  std::map<QString, IMessageChatMessagesState*> states;
  std::shared_ptr<core::UnifiedDialogEntity> dialog;
  std::function<void()> onSync;
  int syncs = 0;
  bool failToggles = false;
  std::vector<Toggle> toggles;
  QStringList retried;
  QStringList removed;
};

// A chat view over a one-to-one chat of the simulated Messages app, with the conversation
// services over fake modules and real drafts on the app database.
class ChatViewFixture : public ChatMessagesFixture {
 protected:
  ChatViewFixture() { core::UnifiedObjectIdMapper::registerKind<IMessageObjectId>(); }
  ~ChatViewFixture() override {
    view.reset();
    window.reset();
    // The sync the view started ends before its list goes.
    if (state) testing::await(state->syncMessages());
    if (state) state->dispose();
  }

  IMessageObjectId dialogId() const { return IMessageObjectId(chatGuid); }

  // Opens the chat's message list and shows the view over it.
  IMessageChatView& show(bool withInput = true) {
    if (!state) {
      state = open();
      dialogs.states[chatGuid] = state.get();
    }
    return showView(withInput);
  }
  IMessageChatView& showView(bool withInput = true) {
    window = std::make_unique<QWidget>();
    window->resize(700, 600);
    view = std::make_unique<IMessageChatView>(services(), dialogId(), withInput, nullptr,
                                              window.get());
    view->resize(700, 600);
    window->show();
    return *view;
  }
  IMessageChatServices services() {
    return {conversation.services(), dialogs, drafts, handOff};
  }

  QPlainTextEdit& editor() { return *view->editor(); }
  void type(const QString& text) {
    editor().setFocus();
    testing::waitUntil([&] { return editor().hasFocus(); });
    editor().insertPlainText(text);
  }
  // The texts the fake iMessage module was asked to send.
  QStringList sentTexts() const {
    QStringList texts;
    for (const auto& dto : conversation.imessage->dialogs()->sent)
      texts << static_cast<const core::SendTextMessageDTO&>(*dto).messageText;
    return texts;
  }
  QStringList toastTexts() const {
    QStringList texts;
    for (auto* toast : window->findChildren<core::ui::Toast*>())
      for (auto* label : toast->findChildren<QLabel*>()) texts << label->text();
    return texts;
  }

  testing::ConversationFixture conversation;
  features::DraftsRepository drafts{conversation.appEvents,
                                    std::make_unique<features::DraftsSqliteDs>(*database)};
  core::SendLaterModeHandOff handOff{conversation.appEvents};
  FakeIMessageDialogs dialogs;
  std::unique_ptr<IMessageChatMessagesState> state;
  std::unique_ptr<QWidget> window;
  std::unique_ptr<IMessageChatView> view;
};

}  // namespace lumra::imessage
