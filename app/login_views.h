#pragma once

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/analytics/analytics_repository.h"
#include "inbox/settings/login_view_factory.h"

namespace lumra::app {

// The sign-in views of the real messenger modules; the stand-in modules keep their status text.
inbox::LoginViewFactory loginViews(core::ChatModulesAggregator& aggregator,
                                   core::AnalyticsRepository& analytics);

}  // namespace lumra::app
