#pragma once

#include <QWidget>
#include <memory>
#include <unordered_map>
#include <vector>

#include "conversation/message_list/message_list_diff.h"
#include "conversation/messages/menu/message_popover_controller.h"
#include "core/once_per_turn.h"
#include "whatsapp/chat/whatsapp_chat_view_wm.h"
#include "whatsapp/chat/whatsapp_message_rows.h"

namespace lumra::conversation {
class FloatingBottomChatButton;
class MessageListView;
class NewMessageInputWidget;
}  // namespace lumra::conversation

namespace lumra::whatsapp {

// The right pane of one WhatsApp chat: its messages newest at the bottom (only the rows in view
// are built, older pages come as the user scrolls up), the scheduled messages and reply
// suggestions below them, the floating "Mark done" and "Generate suggested responses", and with
// `showInput` the reply preview and the message input. Enter sends (or focuses the input),
// Shift+Enter breaks the line, Ctrl+E marks the chat done. GUI thread only.
class WhatsappChatView final : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kMarkDone = QStringLiteral("Mark done");
  static inline const QString kGenerate = QStringLiteral("Generate suggested responses");
  static inline const QString kNoMessages = QStringLiteral("No messages");
  static inline const QString kLoadFailed = QStringLiteral("Failed to load messages");

  // Throws when the chat is not loaded (see WhatsappChatViewWm).
  WhatsappChatView(WhatsappChatServices& services, WidModel chatId, bool showInput,
                   conversation::SendLaterMessagesVisibilityState* visibility,
                   QWidget* parent = nullptr);
  ~WhatsappChatView() override;

  WhatsappChatViewWm& wm() { return *_wm; }
  conversation::MessageListView& messageList() { return *_list; }
  conversation::FloatingBottomChatButton& markDoneButton() { return *_markDone; }
  conversation::FloatingBottomChatButton& generateButton() { return *_generate; }
  // Null without `showInput`.
  conversation::NewMessageInputWidget* input() const { return _input; }
  // The send button in use; null without `showInput`.
  QWidget* sendView() const { return _sendView; }
  // The reply preview's tile; null while there is no reply selection.
  QWidget* replyTile() const { return _replyTile; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool handleKey(QKeyEvent& event, bool fromInput);
  QWidget* buildRow(const QString& key);
  QWidget* buildMessageRow(const QString& key);
  // Null for a message's key.
  QWidget* buildSpecialRow(const QString& key);
  void updateList();
  std::vector<conversation::MessageListItem> headerItems() const;
  std::vector<conversation::MessageListItem> trailingItems();
  // Items for the messages [from, to) that took the place of the shown ones [from, shownTo).
  std::vector<conversation::MessageListItem> replaceRows(
      const std::vector<MessageModelStatePtr>& messages, size_t from, size_t to, size_t shownTo,
      int unread);
  // Works out the bands of the shown message at `index` again; changed ones rebuild its row.
  void rebandRow(size_t index, int unread);
  void updateControls();
  void updateSendView();
  void updateReplyTile();
  void placeFloatingButtons();
  int floatingHeight() const;
  void bump(const QString& key) { _revisions.bump(key); }

  std::unique_ptr<WhatsappChatViewWm> _wm;
  bool _showInput;
  conversation::MessagePopoverController _popovers;
  WhatsappRowsContext _rows;
  QWidget* _area = nullptr;
  conversation::MessageListView* _list = nullptr;
  QWidget* _floating = nullptr;
  conversation::FloatingBottomChatButton* _markDone = nullptr;
  conversation::FloatingBottomChatButton* _generate = nullptr;
  conversation::NewMessageInputWidget* _input = nullptr;
  QWidget* _sendSlot = nullptr;
  QWidget* _sendView = nullptr;
  QWidget* _replySlot = nullptr;
  QWidget* _replyTile = nullptr;
  // A message whose row was built: the bands it shows, and the state it follows so that the row
  // is built again when the message changes. Rows never built need neither.
  struct BuiltMessage {
    MessageModelStatePtr state;
    WhatsappRowBands bands;
    core::Subscription subscription;
  };
  std::unordered_map<QString, BuiltMessage> _built;
  conversation::MessageListRevisions _revisions;
  // What the list was last given: the keys before and after the messages, the messages, the
  // unread count their bands were worked out with, and the loading state its row shows.
  std::vector<QString> _header;
  std::vector<QString> _trailer;
  std::vector<MessageModelStatePtr> _shown;
  int _shownUnread = 0;
  quint64 _shownLoadState = 0;
  int _spacerHeight = -1;
  // The list follows the state once per turn of the event loop, however many changes came.
  core::OncePerTurn _listUpdate{this, [this] { updateList(); }};
  core::Subscription _messagesSubscription;
  core::Subscription _suggestionsSubscription;
  core::Subscription _scheduledSubscription;
  core::Subscription _visibilitySubscription;
  core::Subscription _changesSubscription;
};

}  // namespace lumra::whatsapp
