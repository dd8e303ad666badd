/*
 * Connects the aggregator's messages, dialog list and done marks to notifications, mute settings
 * and app events. The constructor installs the listeners and keeps their subscriptions as members,
 * so they last as long as the object. Asynchronous follow-ups are started without being awaited,
 * each with a label naming the call. The callbacks hold references to the constructor's arguments,
 * which must therefore outlive this object.
 */
#include "app/feature_store_wiring.h"

#include "core/aggregator/dialog_lookup.h"
#include "core/fire_and_forget.h"

namespace lumra::app {

namespace {

// No token means nothing is sent, so a token that becomes empty is not passed on to the modules.
void sendPushToken(core::ChatModulesAggregator& aggregator, const std::optional<QString>& token) {
  if (token)
    core::fireAndForget(aggregator.sendFcmToken(*token), "ChatModulesAggregator.sendFcmToken");
}

}  // namespace

FeatureStoreWiring::FeatureStoreWiring(core::ChatModulesAggregator& aggregator,
                                       core::AppEventsRepository& appEvents,
                                       features::NotificationFilterRepository& notificationFilter,
                                       features::NotificationsRepository& notifications)
    : _notifications(notifications) {
  // Sends the token that is already there, so the modules needn't wait for the next change.
  sendPushToken(aggregator, notifications.pushToken().value());
  _pushToken = notifications.pushToken().listen(
      [&aggregator](const std::optional<QString>& token) { sendPushToken(aggregator, token); });

  notifications.sendMessageCallback = [&aggregator](core::UnifiedObjectId dialogId,
                                                    QString messageText) {
    return aggregator.sendMessage(std::make_shared<const core::SendTextMessageDTO>(
        std::move(dialogId), std::move(messageText)));
  };
  _newMessage = aggregator.addOnNewMessageCallback([&aggregator, &notifications](
                                                       const core::NewMessageData& message) {
    auto dialog = core::dialogWithId(*aggregator.dialogs().value(), message.dialogId);
    // The dialog is looked up when the message arrives. A message whose dialog isn't in the merged
    // list at that moment shows no notification and isn't tried again.
    if (!dialog) return;
    core::fireAndForget(notifications.tryToShowNewMessageNotification(message, std::move(dialog)),
                        "NotificationsRepository.tryToShowNewMessageNotification");
  });
  _dialogs = aggregator.dialogs().listen(
      [&notificationFilter](const core::ChatModulesAggregator::DialogListPtr& dialogs) {
        core::fireAndForget(notificationFilter.updateNotificationSettingsByNewDialogs(dialogs),
                            "NotificationFilterRepository.updateNotificationSettingsByNewDialogs");
      });
  _chatMarkedDone = aggregator.addOnChatMarkedAsDoneCallback(
      [&appEvents, &notifications](const core::UnifiedObjectId& dialogId,
                                   core::ChatMarkedAsDoneReason reason) {
        core::fireAndForget(notifications.deleteNotificationsByDialogId(dialogId),
                            "NotificationsRepository.deleteNotificationsByDialogId");
        // Sent without waiting for the notifications to be deleted.
        appEvents.sendEvent(core::ChatMarkedDone(reason));
      });
}

FeatureStoreWiring::~FeatureStoreWiring() {
  // This callback is a plain field without a subscription, so it has to be cleared by hand;
  // otherwise the repository would keep a function that refers to the aggregator.
  _notifications.sendMessageCallback = nullptr;
}

}  // namespace lumra::app
