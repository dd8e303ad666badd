#pragma once

#include <QAbstractListModel>
#include <memory>
#include <optional>
#include <vector>

#include "core/chat_module/participants_list_state.h"
#include "core/ui/app_avatar_widget.h"
#include "features/participants/participants_repository.h"

namespace lumra::conversation {

// The loaded members of a group, one row per participant id, each row changed when its
// person's record does. GUI thread only.
class ParticipantsListModel final : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { participantIdRole = Qt::UserRole + 1, hasRecordRole, avatarRole };

  ParticipantsListModel(core::ParticipantsListState& state,
                        features::ParticipantsRepository::ParticipantsNotifier& participants,
                        QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  // Display: the formatted name; avatarRole: a `const core::ui::AvatarPicture*`.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  struct Row {
    qint64 participantId;
    std::optional<QString> name{};
    std::unique_ptr<core::ui::AvatarPicture> avatar{};
    core::Subscription subscription{};
  };

  void sync();
  void refresh(std::size_t row);
  void apply(Row& row);

  core::ParticipantsListState& _state;
  features::ParticipantsRepository::ParticipantsNotifier& _participants;
  std::vector<Row> _rows;
  core::Subscription _stateSubscription;
};

}  // namespace lumra::conversation
