#include "app/feature_store_wiring.h"

namespace lumra::app {

FeatureStoreWiring::FeatureStoreWiring(core::ChatModulesAggregator& aggregator,
                                       core::AppEventsRepository& appEvents)
    : _chatMarkedDone(aggregator.addOnChatMarkedAsDoneCallback(
          [&appEvents](const core::UnifiedObjectId&, core::ChatMarkedAsDoneReason reason) {
            appEvents.sendEvent(core::ChatMarkedDone(reason));
          })) {}

}  // namespace lumra::app
