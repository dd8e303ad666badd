#pragma once

#include <QWidget>

#include "conversation/chat/conversation_services.h"
#include "core/dialogs/unified_dialog_entity.h"

namespace lumra::conversation {

// The chat page of the dialog's messenger: the registered one, a pending page for a messenger
// without one, or "Unknown messenger: " for any other messenger.
class UnifiedChatWidget final : public QWidget {
  Q_OBJECT
 public:
  UnifiedChatWidget(ConversationServices& services, const core::UnifiedDialogEntity& dialog,
                    bool showInput, SendLaterMessagesVisibilityState* visibility,
                    QWidget* parent = nullptr);

  QWidget* page() const { return _page; }

 private:
  QWidget* _page;
};

}  // namespace lumra::conversation
