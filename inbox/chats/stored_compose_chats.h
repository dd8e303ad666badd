#pragma once

#include "core/observable.h"
#include "features/compose/compose_repository.h"
#include "features/participants/participants_repository.h"
#include "inbox/chats/compose_chats_wm.h"

namespace lumra::inbox {

// The stored compose chats as the home screen reads them; each dialog follows its chat and
// its recipients' records. GUI thread only.
class StoredComposeChats final : public ComposeChats {
 public:
  StoredComposeChats(features::ComposeRepository& repository,
                     features::ParticipantsRepository& participants);

  core::ValueNotifier<Ids>& composeChatIds() override { return _ids; }
  QCoro::Task<> updateComposeChats() override;
  QCoro::Task<qint64> createNewComposeChat(
      std::vector<core::ParticipantEntity> participants) override;
  QCoro::Task<> deleteComposeChat(qint64 id) override;
  DialogPtr makeComposeDialog(qint64 id) override;

 private:
  features::ComposeRepository& _repository;
  features::ParticipantsRepository& _participants;
  core::ValueNotifier<Ids> _ids;
  core::Subscription _loads;
};

}  // namespace lumra::inbox
