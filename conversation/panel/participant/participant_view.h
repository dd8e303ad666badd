#pragma once

#include <QAbstractButton>
#include <QScrollArea>
#include <functional>
#include <optional>

#include "conversation/chat/conversation_services.h"

namespace lumra::conversation {

class ParticipantPrimaryInfoView;
class ParticipantSecondaryInfoSliverView;
class ParticipantNotesSliverView;

// The header pinned over a person's profile: the photo, name and location on the page's dark
// background, 96 high.
class ParticipantPrimaryInfoCardHeader final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 96;

  ParticipantPrimaryInfoCardHeader(ConversationServices& services, qint64 participantId,
                                   QWidget* parent = nullptr);
  ParticipantPrimaryInfoView& info() { return *_info; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ParticipantPrimaryInfoView* _info;
};

// A person's profile in the side panel: the pinned header, then the bio and ways to reach them
// and the notes, scrolling under it; for a group member first the way back to the members
// list. Nothing but that way back while the person's record is missing. `messenger` is the
// chat's own for a personal chat, none for a member. GUI thread only.
class ParticipantView final : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kBackText = QStringLiteral("To Participants List");

  ParticipantView(ConversationServices& services, qint64 participantId,
                  std::function<void()> onBack, std::optional<core::MessengerId> messenger,
                  QWidget* parent = nullptr);

  qint64 participantId() const { return _participantId; }
  // Null without a way back.
  QAbstractButton* backButton() const { return _back; }
  // Null while the record is missing.
  ParticipantPrimaryInfoView* primaryInfo() const { return _primary; }
  ParticipantSecondaryInfoSliverView* secondaryInfo() const { return _secondary; }
  ParticipantNotesSliverView* notes() const { return _notes; }

  // Whether the pointer is over the side panel.
  void setHovered(bool hovered);

 private:
  void buildProfile();

  ConversationServices& _services;
  qint64 _participantId;
  std::optional<core::MessengerId> _messenger;
  bool _hovered = false;
  QAbstractButton* _back = nullptr;
  ParticipantPrimaryInfoView* _primary = nullptr;
  ParticipantSecondaryInfoSliverView* _secondary = nullptr;
  ParticipantNotesSliverView* _notes = nullptr;
  core::Subscription _participant;
};

}  // namespace lumra::conversation
