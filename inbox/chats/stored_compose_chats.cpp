#include "inbox/chats/stored_compose_chats.h"

#include "features/compose/compose_unified_dialog_entity.h"

namespace lumra::inbox {

StoredComposeChats::StoredComposeChats(features::ComposeRepository& repository,
                                       features::ParticipantsRepository& participants)
    : _repository(repository),
      _participants(participants),
      _ids(repository.composeChatIds().data()) {
  _loads = _repository.composeChatIds().addListener(
      [this] { _ids.set(_repository.composeChatIds().data()); });
}

QCoro::Task<> StoredComposeChats::updateComposeChats() {
  return _repository.updateComposeChats();
}

QCoro::Task<qint64> StoredComposeChats::createNewComposeChat(
    std::vector<core::ParticipantEntity> participants) {
  auto creating = _repository.createNewComposeChat(std::move(participants));
  const features::ComposeEntity created = co_await std::move(creating);
  co_return created.id;
}

QCoro::Task<> StoredComposeChats::deleteComposeChat(qint64 id) {
  return _repository.deleteComposeChat(id);
}

DialogPtr StoredComposeChats::makeComposeDialog(qint64 id) {
  return std::make_shared<features::ComposeUnifiedDialogEntity>(_repository.composeChats()[id], id,
                                                                _participants.participants());
}

}  // namespace lumra::inbox
