/*
 * Shows a fixed note and adds or removes the scheduled list under it as a visibility flag changes.
 * The constructor fetches the list once and subscribes to the flag; every change then goes through
 * showScheduled().
 */
#include "conversation/chat/pending_chat_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "conversation/scheduled_message/scheduled_messages_view.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

PendingChatPage::PendingChatPage(ConversationServices& services,
                                 const core::UnifiedObjectId& dialogId,
                                 SendLaterMessagesVisibilityState* visibility, QWidget* parent)
    : QWidget(parent), _services(services) {
  const auto& theme = core::ui::appTheme();
  auto* label = new QLabel(kText, this);
  label->setAlignment(Qt::AlignCenter);
  label->setFont(theme.typography.font(core::ui::TextSize::sm));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, theme.colors.mutedForeground);
  label->setPalette(palette);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label, 1, Qt::AlignCenter);
  try {
    _messages = services.aggregator.getSendLaterMessagesForDialog(dialogId);
  } catch (const core::Error&) {
    // No module serves the messenger: there is nothing scheduled to show.
  }
  auto& shown = visibility ? *visibility : _ownVisibility;
  _visibilitySubscription = shown.shown().listen([this](bool on) { showScheduled(on); });
  // Covers a flag that is already on when the page is built.
  showScheduled(shown.value());
}

PendingChatPage::~PendingChatPage() {
  // The callback holds this page, and a flag handed in has another owner, so it must not fire once
  // the page is gone.
  _visibilitySubscription.cancel();
}

void PendingChatPage::showScheduled(bool shown) {
  if (!shown || !_messages) {
    // Deleting the child also takes it out of the layout; on the first call the pointer is null
    // and nothing happens.
    delete _scheduled;
    _scheduled = nullptr;
    return;
  }
  if (_scheduled) return;
  _scheduled = new ScheduledMessagesView(_services, *_messages, this);
  layout()->addWidget(_scheduled);
}

}  // namespace lumra::conversation
