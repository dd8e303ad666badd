#pragma once

#include <QWidget>
#include <memory>

#include "conversation/panel/chat_panel_view_wm.h"

namespace lumra::conversation {

class ChatParticipantsListView;
class ParticipantView;

// The side panel of one dialog: the selected person, else a group's members, else nothing.
// The chat page builds a new one for every dialog. GUI thread only.
class ChatPanelView final : public QWidget {
  Q_OBJECT
 public:
  ChatPanelView(ConversationServices& services, std::shared_ptr<core::UnifiedDialogEntity> dialog,
                QWidget* parent = nullptr);
  ~ChatPanelView() override;

  ChatPanelViewWm& wm() { return *_wm; }
  // Null unless shown.
  ChatParticipantsListView* participantsList() const { return _list; }
  ParticipantView* participantView() const { return _participant; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void showSelection();

  ConversationServices& _services;
  std::unique_ptr<ChatPanelViewWm> _wm;
  bool _hovered = false;
  ChatParticipantsListView* _list = nullptr;
  ParticipantView* _participant = nullptr;
  core::Subscription _selection;
};

}  // namespace lumra::conversation
