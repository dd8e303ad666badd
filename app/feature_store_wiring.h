#pragma once

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/events/app_events_repository.h"
#include "core/observable.h"

namespace lumra::app {

// The aggregator's follow-ups in the app's own data, for as long as this object lives: every
// chat marked done is announced as `ChatMarkedDone` with its reason.
class FeatureStoreWiring {
 public:
  FeatureStoreWiring(core::ChatModulesAggregator& aggregator, core::AppEventsRepository& appEvents);

 private:
  core::Subscription _chatMarkedDone;
};

}  // namespace lumra::app
