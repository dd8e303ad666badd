/*
 * Passes events to a stream on the GUI thread and refuses them once disposed, the flag being set
 * before the stream goes.
 */
#include "core/events/app_events_repository.h"

#include "core/errors.h"
#include "core/gui_thread.h"

namespace lumra::core {

void AppEventsRepository::sendEvent(AppEventPtr event) {
  LUMRA_ASSERT_GUI_THREAD();
  if (_disposed) throw StateError("Cannot send events after the event bus was disposed");
  _stream.add(std::move(event));
}

void AppEventsRepository::dispose() {
  _disposed = true;
  _stream.dispose();
}

}  // namespace lumra::core
