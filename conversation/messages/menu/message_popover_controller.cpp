/*
 * Holds one popover at a time: show closes the current one, opens the next and ties its callback
 * to that popover's own dismissed signal.
 */
#include "conversation/messages/menu/message_popover_controller.h"

namespace lumra::conversation {

void MessagePopoverController::show(QWidget* anchor, QWidget* content,
                                    core::ui::PopoverPlacement placement,
                                    std::function<void()> onClosed) {
  close();
  auto* popover = new core::ui::Popover(anchor, content, std::move(placement));
  QObject::connect(popover, &core::ui::OverlayEntry::dismissed, popover,
                   [onClosed = std::move(onClosed)] {
                     if (onClosed) onClosed();
                   });
  _current = popover;
}

void MessagePopoverController::close() {
  if (auto* popover = _current.data()) {
    // Cleared first, so a callback running during the dismissal finds no current popover.
    _current = nullptr;
    popover->dismiss();
  }
}

}  // namespace lumra::conversation
