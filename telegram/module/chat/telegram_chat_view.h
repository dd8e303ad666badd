#pragma once

#include <QCoroTask>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "conversation/chat/send_later_messages_visibility_state.h"
#include "conversation/message_list/message_list_diff.h"
#include "conversation/messages/menu/message_popover_controller.h"
#include "core/once_per_turn.h"
#include "telegram/module/chat/telegram_chat_rows.h"
#include "telegram/module/chat/telegram_chat_services.h"
#include "telegram/module/chat/telegram_chat_view_wm.h"
#include "telegram/module/message/content/message_content_views.h"
#include "telegram/module/message/telegram_message_services.h"

class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

namespace lumra::conversation {
class FloatingBottomChatButton;
class MessageListView;
class NewMessageInputWidget;
class SendView;
}  // namespace lumra::conversation

namespace lumra::telegram {

// The conversation pane of one Telegram chat: its messages newest at the bottom with day
// separators and the new-messages band, the scheduled messages, reply suggestions, "Mark done"
// and "Generate suggested responses", and, while the chat lets the user write, the reply tile,
// the pending attachments and the input. Enter sends, Shift+Enter over a selection breaks the
// line, Cmd+E marks the chat done (and nothing else sees it). GUI thread only.
class TelegramChatView final : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kMarkDone = QStringLiteral("Mark done");
  static inline const QString kGenerate = QStringLiteral("Generate suggested responses");
  static inline const QString kNoMessages = QStringLiteral("No messages");
  static constexpr int kToastMs = 2000;

  // `visibility` is the chat page's; without one the view keeps its own, hidden.
  TelegramChatView(TelegramChatServices services, std::int64_t chatId, bool showInput,
                   conversation::SendLaterMessagesVisibilityState* visibility,
                   QWidget* parent = nullptr);
  ~TelegramChatView() override;

  TelegramChatViewWm& wm() { return *_wm; }
  // Null without the input.
  QPlainTextEdit* editor() const;
  // Null without the input or while the chat forbids writing.
  QWidget* inputArea() const;
  // Null until the message list exists.
  conversation::MessageListView* list() const { return _list; }
  conversation::FloatingBottomChatButton& markDoneButton() const { return *_markDone; }
  conversation::FloatingBottomChatButton& generateButton() const { return *_generate; }
  // Null while nothing is pending or no reply is chosen.
  QWidget* attachmentStrip() const { return _attachmentStrip; }
  QWidget* replyTile() const { return _replyTile; }
  bool showsSpinner() const;
  bool showsNoMessages() const;

  // The list's key of a message row.
  static QString messageKey(std::int64_t messageId) {
    return QStringLiteral("msg-") + QString::number(messageId);
  }

  // Called by the window model.
  void rebuild();
  void onMessagesStateReady();
  // Drops the rows, which read the message list and the account.
  void onMessagesStateGone();
  void onMessagesChanged();
  void onSuggestionsChanged();
  void onChatLoaded();
  void focusInput();
  void scrollToNewest();
  QCoro::Task<bool> scrollToMessage(std::int64_t messageId);
  void showToast(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // One per loaded message, so kept small: its key is made from the id when needed.
  struct MessageRow {
    TelegramMessageStatePtr state;
    TelegramChatRowFrame frame;
  };

  void buildInput(QVBoxLayout* column);
  void updateInputArea();
  void updateReplyTile();
  void updateAttachmentStrip();
  void updateFloatingButtons();
  void updateItems();
  void updateList();
  std::vector<conversation::MessageListItem> headerItems() const;
  // Rows for the messages [from, to) that took the place of the shown ones [from, shownTo).
  std::vector<conversation::MessageListItem> replaceRows(
      const std::vector<TelegramMessageStatePtr>& messages, std::size_t from, std::size_t to,
      std::size_t shownTo, int unread);
  static TelegramChatRowFrame frameAt(const std::vector<TelegramMessageStatePtr>& messages,
                                      std::size_t index, int unread);
  // Works out the frame of the message at `index` again; a changed one rebuilds its row.
  void reframe(const std::vector<TelegramMessageStatePtr>& messages, std::size_t index, int unread);
  // The widgets floating over the messages: the list's overlays while it exists.
  std::array<QWidget*, 3> overlays() const;
  // Takes the overlays back into the message area before the list goes.
  void deleteList();
  void placeOverlays();
  QWidget* buildRow(const QString& key);
  QWidget* buildMessageRow(const MessageRow& row);
  void bump(const QString& key) { _revisions.bump(key); }

  TelegramChatServices _services;
  bool _showInput;
  conversation::MessagePopoverController _popovers;
  MessageContentViews _contents;
  TelegramMessageServices _messageServices;
  QWidget* _messageArea = nullptr;
  conversation::MessageListView* _list = nullptr;
  QWidget* _spinner = nullptr;
  QLabel* _noMessages = nullptr;
  QWidget* _buttons = nullptr;
  conversation::FloatingBottomChatButton* _markDone = nullptr;
  conversation::FloatingBottomChatButton* _generate = nullptr;
  QWidget* _inputArea = nullptr;
  QWidget* _replyHolder = nullptr;
  QWidget* _replyTile = nullptr;
  std::optional<core::TelegramObjectId> _shownReplyId;
  QWidget* _attachmentHolder = nullptr;
  QWidget* _attachmentStrip = nullptr;
  std::vector<conversation::InputMediaItem> _shownAttachments;
  conversation::SendView* _sendView = nullptr;
  conversation::NewMessageInputWidget* _input = nullptr;
  // The message rows by message id, and each key's revision.
  std::unordered_map<std::int64_t, MessageRow> _rows;
  conversation::MessageListRevisions _revisions;
  // What the list was last given: its leading items' keys, the messages and the unread count
  // their frames were worked out with. The messages are held, not pointed at: a reload can free
  // a shown state whose row no longer holds it, and a freed state's address can come back as
  // another's.
  std::vector<QString> _header;
  std::vector<TelegramMessageStatePtr> _shown;
  int _shownUnread = 0;
  // A change of a loaded message rebuilds its row.
  core::Subscription _messageChanges;
  // The list follows the state once per turn of the event loop, however many changes came.
  core::OncePerTurn _listUpdate{this, [this] { updateList(); }};
  int _spacerHeight = -1;
  core::Subscription _scheduledSubscription;
  core::Subscription _visibilitySubscription;
  std::unique_ptr<TelegramChatViewWm> _wm;
};

}  // namespace lumra::telegram
