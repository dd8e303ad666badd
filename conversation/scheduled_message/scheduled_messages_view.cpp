/*
 * Keeps one bubble per scheduled message in a vertical layout and brings it in line with each list
 * the holder sends. `update` runs once for the current value and again for later lists: it reuses
 * bubbles whose message is equal, creates the missing ones and discards the rest. An empty
 * optional counts as an empty list, so it clears the view.
 */
#include "conversation/scheduled_message/scheduled_messages_view.h"

#include <QVBoxLayout>
#include <algorithm>

#include "conversation/scheduled_message/scheduled_message.h"

namespace lumra::conversation {

ScheduledMessagesView::ScheduledMessagesView(ConversationServices& services, Holder& messages,
                                             QWidget* parent)
    : QWidget(parent), _services(services) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _subscription = messages.listen([this](const auto& list) { update(list); });
  update(messages.value());
}

void ScheduledMessagesView::update(
    const std::optional<std::vector<core::SendLaterMessageEntity>>& messages) {
  auto old = std::move(_bubbles);
  _bubbles.clear();
  auto* column = static_cast<QVBoxLayout*>(layout());
  for (const auto& message : messages.value_or(std::vector<core::SendLaterMessageEntity>{})) {
    const auto same = std::find_if(old.begin(), old.end(), [&message](ScheduledMessage* bubble) {
      return bubble && bubble->wm().sendLaterMessage() == message;
    });
    ScheduledMessage* bubble = nullptr;
    if (same != old.end()) {
      // Nulling the slot keeps this bubble from being discarded below or claimed again by an equal
      // message; adding it back at the end makes the layout follow the new order.
      bubble = std::exchange(*same, nullptr);
      column->removeWidget(bubble);
    } else {
      bubble = new ScheduledMessage(_services, message, this);
    }
    column->addWidget(bubble);
    _bubbles.push_back(bubble);
  }
  // Deleted later: a replaced bubble may be running the menu action that led here.
  for (auto* bubble : old) {
    if (!bubble) continue;
    column->removeWidget(bubble);
    bubble->hide();
    bubble->deleteLater();
  }
}

}  // namespace lumra::conversation
