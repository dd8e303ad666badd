#pragma once

#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>
#include <utility>

#include "conversation/chat/conversation_services.h"

namespace lumra::core::ui {
class EditAvatarWidget;
}

namespace lumra::conversation {

// A person's photo, name and location, each edited in place and saved to the people directory
// when a field is left, after a picture was chosen, and when the view goes away. "Add contact"
// on the chat page selects and highlights the name here. GUI thread only.
class ParticipantPrimaryInfoView final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kAvatarSize = 64;
  static constexpr int kMaxLength = 50;
  static constexpr QRgb kHighlightColor = 0xFF14532D;
  static constexpr std::chrono::milliseconds kHighlightTime{2000};
  static inline const QString kAvatarsFolder = QStringLiteral("contacts_avatars");

  ParticipantPrimaryInfoView(ConversationServices& services, qint64 participantId,
                             QWidget* parent = nullptr);
  ~ParticipantPrimaryInfoView() override;

  QLineEdit& nameField() { return *_name; }
  QLineEdit& locationField() { return *_location; }
  QLabel& editIcon() { return *_editIcon; }
  core::ui::EditAvatarWidget& avatar() { return *_avatar; }
  bool isHighlighted() const { return _highlighted; }
  qreal locationOpacity() const { return _locationOpacity; }

  // Whether the pointer is over the side panel: the location and the name's edit icon show
  // only then.
  void setHovered(bool hovered);

  // Lets the user pick a picture, copies it into the people's photo folder and saves it.
  QCoro::Task<> onEditImagePressed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const std::optional<core::ParticipantEntity>& participant() const { return _participant.value(); }
  // Whether anything was handed to the directory.
  bool _saveChanges();
  QCoro::Task<> handOver(std::pair<QString, QString> handing, QString name,
                         std::optional<QString> photo);
  void _onParticipantChanged();
  void _onAppEvent(const core::AppEventPtr& event);
  void rebuildAvatar();
  void updateEditIcon();
  void updateNameBackground();
  void applyLocationOpacity(qreal opacity);

  ConversationServices& _services;
  qint64 _participantId;
  features::ParticipantsRepository::ParticipantsNotifier::Holder& _participant;
  core::ui::EditAvatarWidget* _avatar = nullptr;
  QLineEdit* _name = nullptr;
  QLineEdit* _location = nullptr;
  QLabel* _editIcon = nullptr;
  std::optional<QString> _newPhotoPath;
  // The name and location of the latest save while it runs.
  std::optional<std::pair<QString, QString>> _handedOver;
  bool _hovered = false;
  bool _highlighted = false;
  qreal _locationOpacity = 0;
  QVariantAnimation _locationFade;
  QTimer _highlightTimer;
  core::Subscription _participantSubscription;
  core::Subscription _events;
};

}  // namespace lumra::conversation
