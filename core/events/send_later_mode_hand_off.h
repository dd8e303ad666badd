#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/events/app_events_repository.h"
#include "core/observable.h"

namespace lumra::core {

// Carries `EnableSendLaterMessageMode` to the chat view of its dialog even when that view
// subscribes only after the event went by: the last mode that no view of its dialog took is
// kept until a view of that dialog takes it, and dropped by the next `FocusChat`. Every other
// event stays unbuffered on the bus. GUI thread only.
class SendLaterModeHandOff {
 public:
  using Listener = std::function<void(const EnableSendLaterMessageMode&)>;

  explicit SendLaterModeHandOff(AppEventsRepository& appEvents);
  SendLaterModeHandOff(const SendLaterModeHandOff&) = delete;
  SendLaterModeHandOff& operator=(const SendLaterModeHandOff&) = delete;

  // Calls `listener` at once with the kept mode of `dialogId`, taking it, and later with every
  // mode sent for that dialog.
  [[nodiscard]] Subscription listen(UnifiedObjectId dialogId, Listener listener);

 private:
  struct Slot : detail::SlotBase {
    UnifiedObjectId dialogId;
    Listener fn;
    Slot(UnifiedObjectId id, Listener f) : dialogId(std::move(id)), fn(std::move(f)) {}
  };

  void onEvent(const AppEventPtr& event);

  std::vector<std::shared_ptr<Slot>> _slots;
  std::optional<EnableSendLaterMessageMode> _pending;
  Subscription _events;
};

}  // namespace lumra::core
