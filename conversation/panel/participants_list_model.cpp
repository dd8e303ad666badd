/*
 * Turns the growing list of loaded member ids into rows, and each person's record into that row's
 * name and avatar. A change of the list state appends the new ids and subscribes to each one's
 * record; a change of a record rebuilds its row in place. Rows are never removed or reordered,
 * which is why a listener can keep its row's number.
 */
#include "conversation/panel/participants_list_model.h"

#include "features/participants/participant_entity_extension.h"

namespace lumra::conversation {

ParticipantsListModel::ParticipantsListModel(
    core::ParticipantsListState& state,
    features::ParticipantsRepository::ParticipantsNotifier& participants, QObject* parent)
    : QAbstractListModel(parent), _state(state), _participants(participants) {
  _stateSubscription = _state.listen([this] { sync(); });
  sync();
}

int ParticipantsListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

QVariant ParticipantsListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto& row = _rows[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return row.name.value_or(QString());
    case participantIdRole:
      return row.participantId;
    case hasRecordRole:
      return row.name.has_value();
    case avatarRole:
      // The row keeps ownership; the pointer holds only until the person's record changes, and is
      // null without a record.
      return QVariant::fromValue(static_cast<const void*>(row.avatar.get()));
    default:
      return {};
  }
}

// Pages only ever grow the list; a cleared repository starts a new state, and a new model.
void ParticipantsListModel::sync() {
  const auto& ids = _state.items();
  if (ids.size() <= _rows.size()) return;
  const auto first = _rows.size();
  // The last row is inclusive: with 20 rows and 50 ids, rows 20 to 49 are inserted.
  beginInsertRows({}, static_cast<int>(first), static_cast<int>(ids.size()) - 1);
  for (auto i = first; i < ids.size(); ++i) {
    _rows.push_back(Row{.participantId = ids[i]});
    // Captures the number i and not the Row, whose address changes when the vector grows.
    _rows.back().subscription =
        _participants[ids[i]].listen([this, i](const auto&) { refresh(i); });
    apply(_rows.back());
  }
  endInsertRows();
}

void ParticipantsListModel::refresh(std::size_t row) {
  apply(_rows[row]);
  const auto index = this->index(static_cast<int>(row));
  // Without a list of roles the signal covers all of them, so name and avatar are both read again.
  emit dataChanged(index, index);
}

void ParticipantsListModel::apply(Row& entry) {
  const auto& person = _participants.value(entry.participantId);
  if (person) {
    const QString name = features::formattedDisplayName(*person);
    entry.name = name;
    // Frees the previous picture, since the photo or the name behind it may have changed.
    entry.avatar = std::make_unique<core::ui::AvatarPicture>(
        person->photoLocalUrl, core::ui::personalAvatarChild(name));
  } else {
    entry.name.reset();
    entry.avatar.reset();
  }
}

}  // namespace lumra::conversation
