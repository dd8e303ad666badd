#pragma once

#include <QWidget>
#include <memory>

#include "conversation/compose_new_chat/compose_new_chat_view_wm.h"
#include "conversation/text_fields/chip_input.h"

namespace lumra::core::ui {
class ProgressIndicator;
}

namespace lumra::conversation {

class NewMessageInputWidget;
class SendMessageButton;
class UnifiedChatWidget;

// The compose editor of one compose chat, in the right pane while that compose chat is
// selected: the recipients with their suggestions, the chat that the chosen people already
// have (without its own input), and the message input. Enter in the message sends, or breaks
// the line while there is nothing to send; Up on its first line goes back to the recipients;
// Escape leaves the field. GUI thread.
class ComposeNewChatView final : public QWidget {
  Q_OBJECT
 public:
  using Recipients = ChipInput<ParticipantSuggestion>;

  static constexpr qreal kLoadingOpacity = 0.5;
  // A press whose outcome the messenger did not tell: it may have gone through.
  static inline const QString kCreateUnconfirmed =
      QStringLiteral("Could not confirm that the chat was created");
  static inline const QString kSendUnconfirmed =
      QStringLiteral("Could not confirm that the message was sent");
  static inline const QString kUnconfirmedHint = QStringLiteral("Try again: nothing is sent twice");

  ComposeNewChatView(ComposeNewChatServices services, qint64 composeChatId,
                     QWidget* parent = nullptr);
  ~ComposeNewChatView() override;

  ComposeNewChatViewWm& wm() { return *_wm; }
  Recipients& recipients() { return *_recipients; }
  NewMessageInputWidget& input() { return *_input; }
  SendMessageButton& sendButton() { return *_send; }
  // The matched chat's page; null while there is none.
  UnifiedChatWidget* matchedChat() const { return _matchedChat; }
  core::ui::ProgressIndicator& progress() { return *_progress; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Recipients* buildRecipients(ConversationServices& services);
  void showMatchedDialog(const ComposeNewChatViewWm::DialogPtr& dialog);
  void updateEnabled();
  void showFailure(const QString& title, const QString& text = {});
  void showCreateFailure();
  void sendNow();

  ConversationServices& _services;
  std::unique_ptr<ComposeNewChatViewWm> _wm;
  Recipients* _recipients = nullptr;
  QWidget* _middle = nullptr;
  UnifiedChatWidget* _matchedChat = nullptr;
  SendMessageButton* _send = nullptr;
  NewMessageInputWidget* _input = nullptr;
  core::ui::ProgressIndicator* _progress = nullptr;
  std::vector<core::Subscription> _subscriptions;
  bool _drawn = false;
};

}  // namespace lumra::conversation
