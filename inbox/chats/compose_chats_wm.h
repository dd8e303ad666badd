#pragma once

#include <QCoroTask>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "core/analytics/analytics_repository.h"
#include "core/chat_model/participant_entity.h"
#include "core/observable.h"
#include "inbox/chats/dialog_order.h"

namespace lumra::inbox {

// What the home screen needs of the stored compose chats (drafts of new chats).
class ComposeChats {
 public:
  using Ids = std::optional<std::vector<qint64>>;

  virtual ~ComposeChats() = default;
  // Newest first; none until loaded.
  virtual core::ValueNotifier<Ids>& composeChatIds() = 0;
  virtual QCoro::Task<> updateComposeChats() = 0;
  // Stores a new compose chat and answers its id.
  virtual QCoro::Task<qint64> createNewComposeChat(
      std::vector<core::ParticipantEntity> participants) = 0;
  virtual QCoro::Task<> deleteComposeChat(qint64 id) = 0;
  // A new dialog of the compose chat `id`, owned by the caller, who disposes it.
  virtual DialogPtr makeComposeDialog(qint64 id) = 0;
};

// The compose chats shown at the top of the chat list: one dialog per stored compose chat,
// made anew whenever the ids change. GUI thread only.
class ComposeChatsWm {
 public:
  struct Hooks {
    core::AnalyticsRepository* analytics = nullptr;
    // Hands the list its compose dialogs.
    std::function<void(DialogList)> updateComposeDialogs;
    // Focuses that dialog when the list shows it; answers whether it did.
    std::function<bool(const core::UnifiedObjectId&)> focusIfListed;
  };

  // `compose` may be null while the app stores no compose chats.
  ComposeChatsWm(ComposeChats* compose, Hooks hooks);

  const DialogList& composeDialogs() const { return _dialogs; }

  void initComposeChatsWm();
  void disposeComposeChatsWm();

  // Stores a new compose chat and focuses it as soon as the list holds it.
  QCoro::Task<> createComposeChat(std::vector<core::ParticipantEntity> participants);
  QCoro::Task<> deleteComposeChat(core::UnifiedObjectId dialogId);
  // The list changed: a new compose chat waiting for its row gets the focus.
  void onChatsListChanged();

 private:
  void _onComposeChatIdsChanged();
  void disposeDialogs();

  ComposeChats* _compose;
  Hooks _hooks;
  DialogList _dialogs;
  std::map<qint64, DialogPtr> _byComposeId;
  std::optional<qint64> _focusWhenListed;
  core::Subscription _idsSubscription;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::inbox
