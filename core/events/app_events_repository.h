#pragma once

#include <concepts>
#include <memory>

#include "core/events/app_event.h"
#include "core/observable.h"

namespace lumra::core {

using AppEventPtr = std::shared_ptr<const AppEvent>;

// The app-wide event bus. `sendEvent` returns at once; the listeners subscribed at that
// moment get the event later on the GUI thread, one event at a time in send order. Nothing
// is kept for late listeners and nothing is delivered after `dispose`. GUI thread only.
class AppEventsRepository {
 public:
  AppEventsRepository() = default;
  AppEventsRepository(const AppEventsRepository&) = delete;
  AppEventsRepository& operator=(const AppEventsRepository&) = delete;

  // Throws StateError after `dispose`.
  void sendEvent(AppEventPtr event);
  template <std::derived_from<AppEvent> Event>
  void sendEvent(Event event) {
    sendEvent(std::make_shared<const Event>(std::move(event)));
  }

  EventStream<AppEventPtr>& eventsStream() { return _stream; }

  void dispose();

 private:
  EventStream<AppEventPtr> _stream;
  bool _disposed = false;
};

}  // namespace lumra::core
