#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <functional>
#include <memory>

#include "conversation/panel/chat_participants_list_view_wm.h"
#include "conversation/panel/participants_list_model.h"

namespace lumra::conversation {

// The group part of the side panel: the group's avatar and name field over the paged list of
// its members; a pressed member is handed to `onSelect`. GUI thread only.
class ChatParticipantsListView final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kAvatarSize = 40;
  static constexpr int kMaxNameLength = 50;
  static inline const QString kErrorText = QStringLiteral("Error loading participants");

  ChatParticipantsListView(ConversationServices& services,
                           std::shared_ptr<core::UnifiedDialogEntity> dialog,
                           std::function<void(qint64 participantId)> onSelect,
                           QWidget* parent = nullptr);
  ~ChatParticipantsListView() override;

  ChatParticipantsListViewWm& wm() { return _wm; }
  QLineEdit& groupNameField() { return *_name; }
  QLabel& editIcon() { return *_editIcon; }
  QListView& members() { return *_members; }
  // Null when the dialog has no participants list.
  ParticipantsListModel* membersModel() const { return _model.get(); }
  QLabel& errorLabel() { return *_error; }
  QWidget& loadingIndicator() { return *_loading; }

  // Whether the pointer is over the panel: the name's edit icon shows only then.
  void setHovered(bool hovered);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildHeader();
  void updateAvatar();
  void updateEditIcon();
  void updateListState();
  void requestMoreWhenNearEnd();

  ChatParticipantsListViewWm _wm;
  std::function<void(qint64)> _onSelect;
  bool _hovered = false;
  QWidget* _header = nullptr;
  QWidget* _avatar = nullptr;
  QLineEdit* _name = nullptr;
  QLabel* _editIcon = nullptr;
  QListView* _members = nullptr;
  QLabel* _error = nullptr;
  QWidget* _loading = nullptr;
  std::unique_ptr<ParticipantsListModel> _model;
  core::Subscription _listSubscription;
  core::Subscription _dialogSubscription;
  core::Subscription _primaryInfoSubscription;
};

}  // namespace lumra::conversation
