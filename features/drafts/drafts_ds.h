#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>
#include <vector>

#include "core/chat_model/draft_model.h"

namespace lumra::features {

// Where the drafts are stored, one per dialog.
class DraftsDs {
 public:
  virtual ~DraftsDs() = default;

  virtual QCoro::Task<std::vector<core::DraftModel>> getDrafts() = 0;
  virtual QCoro::Task<std::optional<core::DraftModel>> getDraft(core::UnifiedObjectId dialogId) = 0;
  // Stores `text` as the dialog's draft, changed now.
  virtual QCoro::Task<> createOrUpdateDraft(core::UnifiedObjectId dialogId, QString text) = 0;
  virtual QCoro::Task<> deleteDraft(core::UnifiedObjectId dialogId) = 0;
};

}  // namespace lumra::features
