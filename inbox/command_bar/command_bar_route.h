#pragma once

#include <QWidget>
#include <any>

#include "core/analytics/analytics_repository.h"
#include "core/events/app_events_repository.h"
#include "core/routing/router.h"
#include "inbox/command_bar/command_bar_repository.h"

namespace lumra::inbox {

// The arguments of the palette's route: a command to start with, or none.
struct CommandBarRouteArgs {
  BarCommand* initialCommand = nullptr;
};

// The palette page for the route "CommandBarRoute" (`args` holds CommandBarRouteArgs or
// nothing); closing it returns the router to the chats page.
QWidget* buildCommandBarPage(QWidget* parent, const std::any& args,
                             CommandBarRepository& commandBarRepository,
                             core::AppEventsRepository& appEvents,
                             core::AnalyticsRepository& analytics, core::routing::Router& router);

}  // namespace lumra::inbox
