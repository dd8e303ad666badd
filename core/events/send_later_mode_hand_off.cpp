/*
 * Delivers each scheduled-send mode to the live slots of its dialog, or parks it in _pending for a
 * later listen call.
 */
#include "core/events/send_later_mode_hand_off.h"

namespace lumra::core {

SendLaterModeHandOff::SendLaterModeHandOff(AppEventsRepository& appEvents)
    : _events(appEvents.eventsStream().listen([this](const AppEventPtr& e) { onEvent(e); })) {}

Subscription SendLaterModeHandOff::listen(UnifiedObjectId dialogId, Listener listener) {
  std::erase_if(_slots, [](const auto& slot) { return !slot->alive; });
  auto slot = std::make_shared<Slot>(std::move(dialogId), std::move(listener));
  _slots.push_back(slot);
  if (_pending && _pending->dialogId == slot->dialogId) {
    // Emptied before the call, so a listener that subscribes again does not receive this mode
    // twice.
    const auto mode = *std::exchange(_pending, std::nullopt);
    slot->fn(mode);
  }
  return Subscription(slot);
}

void SendLaterModeHandOff::onEvent(const AppEventPtr& event) {
  if (event->as<FocusChat>()) {
    _pending.reset();
    return;
  }
  const auto* mode = event->as<EnableSendLaterMessageMode>();
  if (!mode) return;
  bool taken = false;
  // Walks a copy because a listener may call listen, which erases from and appends to _slots.
  for (const auto& slot : std::vector(_slots)) {
    if (!slot->alive || !(slot->dialogId == mode->dialogId)) continue;
    slot->fn(*mode);
    taken = true;
  }
  if (taken) {
    _pending.reset();
  } else {
    _pending = *mode;
  }
}

}  // namespace lumra::core
