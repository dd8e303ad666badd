#pragma once

#include <chrono>
#include <cstddef>
#include <variant>
#include <vector>

#include "support/test_support.h"
#include "whatsapp/client/whatsapp_event.h"

namespace lumra::whatsapp {

using namespace std::chrono_literals;

// Bounds a hang only: a headless Chromium on a loaded two-core machine can take over 30 s to
// start, and one wait may span a failed launch and the next.
inline constexpr auto kDeadline = 150s;
// The tests' browsers may take longer to start than the app allows its own.
inline constexpr auto kBrowserLaunchTimeout = 90s;

template <typename T>
T run(QCoro::Task<T> task) {
  return testing::await(std::move(task), kDeadline);
}

// The WhatsApp events a test saw, in order.
class EventRecorder {
 protected:
  template <typename Event>
  std::vector<Event> eventsOf() const {
    std::vector<Event> found;
    for (const auto& event : events)
      if (const auto* typed = std::get_if<Event>(&event)) found.push_back(*typed);
    return found;
  }

  template <typename Event>
  std::vector<Event> waitFor(std::size_t count) {
    testing::waitUntil([&] { return eventsOf<Event>().size() >= count; }, kDeadline);
    return eventsOf<Event>();
  }

  std::vector<WhatsappEvent> events;
};

}  // namespace lumra::whatsapp
