/*
 * Chooses the page widget for a dialog by its messenger and lets it fill this widget. The choice
 * is made once, during construction, so a dialog of another messenger needs a new instance.
 */
#include "conversation/chat/unified_chat_widget.h"

#include <QLabel>
#include <QVBoxLayout>

#include "conversation/chat/pending_chat_page.h"
#include "core/chat_model/mapped_enum.h"

namespace lumra::conversation {

namespace {

bool isMessenger(core::MessengerId messenger) {
  return messenger == core::MessengerId::telegram || messenger == core::MessengerId::whatsapp ||
         messenger == core::MessengerId::imessage;
}

QWidget* buildPage(ConversationServices& services, const core::UnifiedDialogEntity& dialog,
                   bool showInput, SendLaterMessagesVisibilityState* visibility, QWidget* parent) {
  const auto messenger = dialog.messengerId();
  // The registry is asked first, so a registered page wins even for the messengers listed in
  // isMessenger(); adding one there matters only until its page is registered.
  if (const auto* factory = services.chatPages.find(messenger))
    return (*factory)(parent, dialog.id().value(), showInput, visibility);
  // `showInput` has no use on this path, as the pending page has no message input.
  if (isMessenger(messenger)) return new PendingChatPage(services, dialog.id(), visibility, parent);
  auto* unknown = new QLabel(QStringLiteral("Unknown messenger: ") + core::logName(messenger), parent);
  unknown->setAlignment(Qt::AlignCenter);
  return unknown;
}

}  // namespace

UnifiedChatWidget::UnifiedChatWidget(ConversationServices& services,
                                     const core::UnifiedDialogEntity& dialog, bool showInput,
                                     SendLaterMessagesVisibilityState* visibility, QWidget* parent)
    : QWidget(parent), _page(buildPage(services, dialog, showInput, visibility, this)) {
  auto* layout = new QVBoxLayout(this);
  // Without margins the page reaches the edges of this widget.
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_page);
}

}  // namespace lumra::conversation
