#pragma once

#include <QCoroTask>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "core/chat_model/participant_entity.h"
#include "core/future_notifier.h"
#include "core/update_notifier.h"
#include "features/compose/compose_ds.h"

namespace lumra::features {

// The compose chats: their ids (newest created first while running, oldest first after a
// load) and each one's state. GUI thread only.
class ComposeRepository {
 public:
  using ComposeChats = core::UpdateNotifier<qint64, ComposeEntity>;
  using ComposeChatIds = core::FutureNotifier<std::vector<qint64>>;

  explicit ComposeRepository(std::unique_ptr<ComposeDs> ds);
  ~ComposeRepository();
  ComposeRepository(const ComposeRepository&) = delete;
  ComposeRepository& operator=(const ComposeRepository&) = delete;

  // No data until the first updateComposeChats.
  ComposeChatIds& composeChatIds() { return _composeChatIds; }
  // Empty for a deleted or never-created id.
  ComposeChats& composeChats() { return _composeChats; }

  // Loads every compose chat.
  QCoro::Task<> updateComposeChats();
  // A new compose chat, first in the ids, addressed to the presets' ids in the messenger of
  // the first messenger id among them.
  QCoro::Task<ComposeEntity> createNewComposeChat(
      std::optional<std::vector<core::ParticipantEntity>> participants = std::nullopt);
  // Stores the new state; memory follows once it is stored.
  QCoro::Task<> updateComposeChat(qint64 id, UpdateComposeRequest request);
  QCoro::Task<> deleteComposeChat(qint64 id);

 private:
  QCoro::Task<std::vector<qint64>> fetchComposeChatIds();
  void setIds(std::vector<qint64> ids);

  std::unique_ptr<ComposeDs> _ds;
  ComposeChatIds _composeChatIds{std::nullopt, false};
  ComposeChats _composeChats;
  // Ids are never reused: a deleted compose chat stays deleted.
  std::unordered_set<qint64> _deleted;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

// One entry per messenger id, in the presets' order, of the messenger of the first messenger
// id any preset has; persons without an id there add nothing.
std::vector<SelectedParticipantEntity> selectedParticipantsFromParticipants(
    const std::vector<core::ParticipantEntity>& participants);

}  // namespace lumra::features
