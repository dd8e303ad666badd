/*
 * Holds the state of the open chat page and turns its actions into calls on the shared services.
 * update() swaps the dialog in place; on a new id it drops what belonged to the old one, so the
 * scheduled list is looked up afresh at the next request. Pasted media and dropped files leave the
 * same way, as a clipboard media event.
 */
#include "conversation/chat/chat_view_wm.h"

#include "core/clipboard/clipboard_media_data.h"
#include "core/errors.h"

namespace lumra::conversation {

ChatViewWm::ChatViewWm(ConversationServices& services, DialogPtr dialog, bool focusModeEnabled)
    : _services(services), _dialog(std::move(dialog)), _focusModeEnabled(focusModeEnabled) {}

bool ChatViewWm::update(DialogPtr dialog, bool focusModeEnabled) {
  // Compared before the move below replaces the old dialog.
  const bool idChanged = dialog->id() != _dialog->id();
  _dialog = std::move(dialog);
  _focusModeEnabled = focusModeEnabled;
  if (idChanged) {
    _sendLaterMessages.reset();
    _sendLaterLookedUp = false;
    _visibility.set(false);
  }
  return idChanged;
}

bool ChatViewWm::canAttachFiles() const {
  return dialogId().messengerId() == core::MessengerId::telegram;
}

bool ChatViewWm::hasMediaClipboardData() const {
  return _services.clipboard.latest() != nullptr;
}

ChatViewWm::SendLaterHolder* ChatViewWm::sendLaterMessagesNotifier() {
  // The flag is set before the lookup, so a failed lookup counts as done too: later calls return
  // null without asking again until update() sees another id.
  if (!std::exchange(_sendLaterLookedUp, true)) {
    try {
      _sendLaterMessages = _services.aggregator.getSendLaterMessagesForDialog(dialogId());
    } catch (const core::Error&) {
      // No module serves the messenger: the page shows no toggle.
    }
  }
  return _sendLaterMessages.get();
}

void ChatViewWm::toggleSideBar() {
  if (!_focusModeEnabled) _services.sidebar.toggleSideBar();
}

void ChatViewWm::addContact() {
  _services.sidebar.openSideBar();
  _services.appEvents.sendEvent(core::AddContactPressed{});
}

void ChatViewWm::onPaste() {
  if (auto media = _services.clipboard.latest())
    _services.appEvents.sendEvent(core::ClipboardMediaDataEvent(std::move(media)));
}

void ChatViewWm::onFilesDropped(QStringList files) {
  // The drag has ended even when the drop carried no files.
  _dragOver.set(false);
  if (files.isEmpty()) return;
  _services.appEvents.sendEvent(core::ClipboardMediaDataEvent(
      std::make_shared<const core::ClipboardFilesData>(std::move(files))));
}

void ChatViewWm::dispose() {
  _visibility.dispose();
  _dragOver.dispose();
}

}  // namespace lumra::conversation
