#pragma once

#include "core/db/database.h"
#include "features/drafts/drafts_ds.h"

namespace lumra::features {

// The table "drafts" of the app database. GUI thread; the statements run on the database's
// own thread.
class DraftsSqliteDs final : public DraftsDs {
 public:
  explicit DraftsSqliteDs(core::db::Database& db) : _db(db) {}

  QCoro::Task<std::vector<core::DraftModel>> getDrafts() override;
  QCoro::Task<std::optional<core::DraftModel>> getDraft(core::UnifiedObjectId dialogId) override;
  QCoro::Task<> createOrUpdateDraft(core::UnifiedObjectId dialogId, QString text) override;
  QCoro::Task<> deleteDraft(core::UnifiedObjectId dialogId) override;

 private:
  core::db::Database& _db;
};

}  // namespace lumra::features
