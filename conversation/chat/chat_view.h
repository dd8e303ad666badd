#pragma once

#include <QLabel>
#include <QPointer>
#include <QVariantAnimation>
#include <memory>

#include "conversation/chat/add_contact_badge.h"
#include "conversation/chat/chat_view_wm.h"
#include "conversation/chat/scheduled_messages_icon.h"
#include "conversation/chat/unified_chat_widget.h"
#include "inbox/chats/chat_pane.h"

namespace lumra::conversation {

class ChatPanelView;
class DropOverlay;
class SidePanelButton;

// The right pane of an open chat: a header with the messenger's mark, the title, "add contact",
// the scheduled-message toggle and the side-panel button; the messenger's chat page below it;
// the side panel on the right. Telegram chats also take dropped files and media pasted with
// Ctrl+V; other chats refuse dropped files. GUI thread only.
class ChatView final : public inbox::ChatPane {
  Q_OBJECT
 public:
  static constexpr int kPanelWidth = 320;
  static constexpr int kPanelAnimationMs = 50;
  static constexpr int kFadeMs = 50;

  ChatView(ConversationServices& services, std::shared_ptr<core::UnifiedDialogEntity> dialog,
           bool focusModeEnabled, QWidget* parent = nullptr);
  ~ChatView() override;

  void setDialog(std::shared_ptr<core::UnifiedDialogEntity> dialog,
                 bool focusModeEnabled) override;

  ChatViewWm& wm() { return _wm; }
  QLabel& title() { return *_title; }
  // Null while the title needs none.
  AddContactBadge* addContactBadge() const { return _badge; }
  // Hidden while the dialog has no scheduled messages.
  ScheduledMessagesIcon& scheduledMessagesIcon() { return *_scheduled; }
  QAbstractButton& sidePanelButton();
  UnifiedChatWidget& chatWidget() { return *_chat; }
  ChatPanelView& panel() { return *_panel; }
  QWidget& panelContainer() { return *_panelContainer; }
  // The overlay's opacity: 1 while files are dragged over the page.
  qreal dropOverlayOpacity() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildHeader();
  void bindDialog();
  void bindPrimaryInfo();
  void updateTitle();
  void bindSendLaterMessages();
  void updateScheduledToggle();
  void rebuildChat();
  void rebuildPanel();
  void updatePanelWidth();
  bool handlePaste(QWidget* target, QEvent* event);
  bool handleDrag(QWidget* target, QEvent* event);

  ConversationServices& _services;
  ChatViewWm _wm;
  QLabel* _title = nullptr;
  QWidget* _titleRow = nullptr;
  AddContactBadge* _badge = nullptr;
  ScheduledMessagesIcon* _scheduled = nullptr;
  SidePanelButton* _sideButton = nullptr;
  QWidget* _body = nullptr;
  UnifiedChatWidget* _chat = nullptr;
  DropOverlay* _overlay = nullptr;
  QWidget* _panelContainer = nullptr;
  ChatPanelView* _panel = nullptr;
  QVariantAnimation _panelWidth;
  core::Subscription _dialogSubscription;
  core::Subscription _primaryInfoSubscription;
  core::Subscription _sendLaterSubscription;
  core::Subscription _visibilitySubscription;
  core::Subscription _sideBarSubscription;
  core::Subscription _dragOverSubscription;
};

}  // namespace lumra::conversation
