#pragma once

#include <chrono>
#include <cstddef>
#include <variant>
#include <vector>

#include "support/test_support.h"
#include "whatsapp/client/whatsapp_event.h"

namespace lumra::whatsapp {

using namespace std::chrono_literals;

// A headless Chromium on a loaded machine takes its time.
inline constexpr auto kDeadline = 60s;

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
