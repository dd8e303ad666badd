#pragma once

#include <QCoroTask>
#include <functional>

#include "core/analytics/analytics_repository.h"
#include "core/dialogs/unified_dialog_entity.h"
#include "core/observable.h"
#include "inbox/chats/chats_read_filter_tab_type.h"

namespace lumra::inbox {

// The read filter of the chat list. GUI thread only.
class UnreadFilterWm {
 public:
  struct Hooks {
    core::AnalyticsRepository* analytics = nullptr;
    // Pages the list anew; completes once the first page is shown.
    std::function<QCoro::Task<>()> refreshChats;
    std::function<void()> focusFirstIfChatSelected;
  };

  explicit UnreadFilterWm(Hooks hooks) : _hooks(std::move(hooks)) {}
  UnreadFilterWm() : UnreadFilterWm(Hooks{}) {}

  core::ValueNotifier<ChatsReadFilterTabType>& readFilter() { return _readFilter; }

  // A dialog with a draft always passes; otherwise every dialog under `all`, and under `unread`
  // those with unread messages.
  bool matchesUnreadFilter(const core::UnifiedDialogEntity& dialog) const;

  QCoro::Task<> toggleUnreadFilter();
  // Records the choice and refreshes even when the value stays.
  QCoro::Task<> selectUnreadFilter(ChatsReadFilterTabType type);

 private:
  Hooks _hooks;
  core::ValueNotifier<ChatsReadFilterTabType> _readFilter{ChatsReadFilterTabType::all};
};

}  // namespace lumra::inbox
