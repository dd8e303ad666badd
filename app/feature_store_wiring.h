#pragma once

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/events/app_events_repository.h"
#include "core/observable.h"
#include "features/notifications/notification_filter_repository.h"
#include "features/notifications/notifications_repository.h"

namespace lumra::app {

// The aggregator's follow-ups in the app's own data, for as long as this object lives: a reply
// typed into a notification is sent; every new message of a dialog in the merged list may
// notify; every change of the merged list gives its dialogs mute settings; every chat marked
// done loses its notifications and is announced as `ChatMarkedDone` with its reason; the push
// token goes to every module, now and on every change.
class FeatureStoreWiring {
 public:
  FeatureStoreWiring(core::ChatModulesAggregator& aggregator, core::AppEventsRepository& appEvents,
                     features::NotificationFilterRepository& notificationFilter,
                     features::NotificationsRepository& notifications);
  ~FeatureStoreWiring();

 private:
  features::NotificationsRepository& _notifications;
  core::Subscription _pushToken;
  core::Subscription _newMessage;
  core::Subscription _dialogs;
  core::Subscription _chatMarkedDone;
};

}  // namespace lumra::app
