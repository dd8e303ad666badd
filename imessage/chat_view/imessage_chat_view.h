#pragma once

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <deque>
#include <memory>

#include "conversation/chat/send_later_messages_visibility_state.h"
#include "conversation/message_list/message_list_diff.h"
#include "conversation/messages/menu/message_popover_controller.h"
#include "imessage/chat_view/imessage_chat_services.h"
#include "imessage/chat_view/imessage_chat_view_wm.h"

class QPlainTextEdit;
class QStackedLayout;
class QVBoxLayout;

namespace lumra::conversation {
class FloatingBottomChatButton;
class MessageListView;
class MessageSuggestionsSliverList;
class NewMessageInputWidget;
class SendView;
}  // namespace lumra::conversation

namespace lumra::imessage {

// The conversation pane of one iMessage chat: its messages newest at the bottom, the scheduled
// messages, reply suggestions, "Mark done" and "Generate suggested responses", and below the
// reply preview and the input. Enter sends, Shift+Enter breaks the line, Cmd+E marks the chat
// done. A progress indicator shows until the chat's message list exists. GUI thread only.
class IMessageChatView final : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kMarkDone = QStringLiteral("Mark done");
  static inline const QString kGenerate = QStringLiteral("Generate suggested responses");
  static constexpr int kToastMs = 2000;

  // `visibility` is the chat page's; without one the view keeps its own, hidden.
  IMessageChatView(IMessageChatServices services, IMessageObjectId dialogId, bool showInput,
                   conversation::SendLaterMessagesVisibilityState* visibility,
                   QWidget* parent = nullptr);
  ~IMessageChatView() override;

  IMessageChatViewWm& wm() { return *_wm; }
  // Null without the input.
  QPlainTextEdit* editor() const;
  conversation::NewMessageInputWidget* input() const { return _input; }
  // Null until the message list exists.
  conversation::MessageListView* list() const { return _list; }
  conversation::FloatingBottomChatButton& markDoneButton() const { return *_markDone; }
  conversation::FloatingBottomChatButton& generateButton() const { return *_generate; }
  conversation::SendView* sendView() const { return _sendView; }
  // Null while no reply is chosen.
  QWidget* replyPreview() const { return _replyPreview; }
  bool showsIndicator() const;
  bool showsFocusIndicator() const;

  // The list's key of a message row.
  static QString messageKey(const QString& guid) { return QStringLiteral("m:") + guid; }

  // Called by the window model.
  void rebuild();
  void onMessagesStateReady();
  void onChatMessagesStateChanged();
  void focusInput();
  void scrollToNewest();
  QCoro::Task<bool> scrollToMessage(QString guid);
  void showToast(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildMessageArea();
  void buildInput(QVBoxLayout* column);
  void updateSendView();
  void updateReplyPreview();
  void updateFloatingButtons();
  void updateItems();
  std::vector<conversation::MessageListItem> headerItems() const;
  // Rows for the items [from, to) that took the place of the shown ones [from, shownTo).
  std::vector<conversation::MessageListItem> replaceRows(const std::vector<ChatItemState>& items,
                                                         std::size_t from, std::size_t to,
                                                         std::size_t shownTo);
  void placeOverlays();
  QWidget* buildRow(const QString& key);
  QWidget* buildItemRow(const ChatItemState& item, const QString& key);
  void bump(const QString& key) { _revisions.bump(key); }

  IMessageChatServices _services;
  bool _showInput;
  conversation::MessagePopoverController _popovers;
  QStackedLayout* _stack = nullptr;
  QWidget* _messageArea = nullptr;
  conversation::MessageListView* _list = nullptr;
  QWidget* _buttons = nullptr;
  conversation::FloatingBottomChatButton* _markDone = nullptr;
  conversation::FloatingBottomChatButton* _generate = nullptr;
  QWidget* _focusIndicator = nullptr;
  QWidget* _replyHolder = nullptr;
  QWidget* _replyPreview = nullptr;
  std::shared_ptr<const MessageModel> _shownReply;
  conversation::SendView* _sendView = nullptr;
  conversation::NewMessageInputWidget* _input = nullptr;
  // The rows' items by key, and each key's revision.
  QHash<QString, ChatItemState> _items;
  conversation::MessageListRevisions _revisions;
  // What the list was last given: its leading items' keys and the chat's items.
  std::vector<QString> _header;
  std::deque<ChatItemState> _shown;
  int _spacerHeight = -1;
  core::Subscription _scheduledSubscription;
  core::Subscription _visibilitySubscription;
  std::unique_ptr<IMessageChatViewWm> _wm;
};

}  // namespace lumra::imessage
