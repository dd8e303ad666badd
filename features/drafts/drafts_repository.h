#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "core/chat_model/draft_model.h"
#include "core/events/app_events_repository.h"
#include "core/update_notifier.h"
#include "features/drafts/drafts_ds.h"

namespace lumra::features {

// The unsent texts of the chats whose messengers keep none themselves, one per dialog; every
// change is announced as DraftsUpdated. GUI thread only.
class DraftsRepository {
 public:
  using Drafts = core::UpdateNotifier<core::UnifiedObjectId, core::DraftModel>;

  DraftsRepository(core::AppEventsRepository& appEvents, std::unique_ptr<DraftsDs> ds);
  ~DraftsRepository();
  DraftsRepository(const DraftsRepository&) = delete;
  DraftsRepository& operator=(const DraftsRepository&) = delete;

  Drafts& drafts() { return _drafts; }

  // Loads every stored draft.
  QCoro::Task<> init();
  // The stored draft, which also becomes the dialog's value; none leaves the value alone.
  QCoro::Task<std::optional<core::DraftModel>> getDraft(core::UnifiedObjectId dialogId);
  // Stores `text` as typed unless its trimmed form is the draft held now; an empty trimmed
  // text deletes the draft.
  QCoro::Task<> createOrUpdateDraft(core::UnifiedObjectId dialogId, QString text);
  // Only a draft with content is deleted.
  QCoro::Task<> deleteDraft(core::UnifiedObjectId dialogId);

 private:
  QString currentContent(const core::UnifiedObjectId& dialogId);

  core::AppEventsRepository& _appEvents;
  std::unique_ptr<DraftsDs> _ds;
  Drafts _drafts;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::features
