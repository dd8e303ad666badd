#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <functional>

#include "conversation/panel/chat_panel_view_wm.h"

namespace lumra::conversation {

// A person in the side panel: the formatted name, kept up to date, and for a group member the
// way back to the members list.
class ParticipantView final : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kBackText = QStringLiteral("To Participants List");

  ParticipantView(ChatPanelViewWm::ParticipantHolder& participant, std::function<void()> onBack,
                  QWidget* parent = nullptr);

  QLabel& name() { return *_name; }
  // Null without a way back.
  QAbstractButton* backButton() const { return _back; }

 private:
  void updateName(const std::optional<core::ParticipantEntity>& person);

  QLabel* _name = nullptr;
  QAbstractButton* _back = nullptr;
  core::Subscription _subscription;
};

}  // namespace lumra::conversation
