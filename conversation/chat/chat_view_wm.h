#pragma once

#include <QStringList>
#include <memory>

#include "conversation/chat/conversation_services.h"
#include "conversation/chat/send_later_messages_visibility_state.h"
#include "core/dialogs/unified_dialog_entity.h"

namespace lumra::conversation {

// The state of the chat page: the open dialog, whether its scheduled messages are shown, the
// file-drag flag, and the page's actions. One lives on while the selection moves from dialog
// to dialog. GUI thread only.
class ChatViewWm {
 public:
  using DialogPtr = std::shared_ptr<core::UnifiedDialogEntity>;
  using SendLaterHolder = core::ChatModulesAggregator::SendLaterHolder;

  ChatViewWm(ConversationServices& services, DialogPtr dialog, bool focusModeEnabled);

  // The home screen hands over the focused dialog: another id hides the scheduled messages
  // again and takes the new dialog's list. Returns whether the id changed.
  bool update(DialogPtr dialog, bool focusModeEnabled);

  const DialogPtr& dialog() const { return _dialog; }
  const core::UnifiedObjectId& dialogId() const { return _dialog->id(); }
  bool focusModeEnabled() const { return _focusModeEnabled; }
  // Files are attached in Telegram chats only.
  bool canAttachFiles() const;
  bool hasMediaClipboardData() const;
  core::ValueNotifier<bool>& sideBarNotifier() { return _services.sidebar.sideBarEnabled(); }
  SendLaterMessagesVisibilityState& visibility() { return _visibility; }
  core::ValueNotifier<bool>& dragOver() { return _dragOver; }
  // The dialog's scheduled messages, looked up on first use; null when no module serves the
  // messenger.
  SendLaterHolder* sendLaterMessagesNotifier();

  void toggleSideBar();
  void toggleShowSendLaterMessages() { _visibility.toggle(); }
  void addContact();
  void onPaste();
  void onFilesDropped(QStringList files);
  void dispose();

 private:
  ConversationServices& _services;
  DialogPtr _dialog;
  bool _focusModeEnabled;
  SendLaterMessagesVisibilityState _visibility;
  core::ValueNotifier<bool> _dragOver{false};
  std::shared_ptr<SendLaterHolder> _sendLaterMessages;
  bool _sendLaterLookedUp = false;
};

}  // namespace lumra::conversation
