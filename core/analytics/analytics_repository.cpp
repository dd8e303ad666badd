/*
 * Turns things that happen in the app into named PostHog events. The event methods all end in
 * capture(), which drops the event while there is no client, so callers need not know whether
 * analytics is running. The client appears only when init() has succeeded. Events about one
 * messenger mostly go through captureMessenger(), which adds the messenger as a property.
 */
#include "core/analytics/analytics_repository.h"

#include <algorithm>

#include "core/errors.h"

namespace lumra::core {

// Stores the arguments and creates no client yet. The network manager cannot be copied and is
// handed to the client in init(), so it has to outlive the repository.
AnalyticsRepository::AnalyticsRepository(AppLogger& logger, QNetworkAccessManager& network,
                                         QUrl host, PostHogClient::Batching batching)
    : _logger(logger), _network(network), _host(std::move(host)), _batching(batching) {}

AnalyticsRepository::~AnalyticsRepository() = default;

// A failure does not reach the caller: a missing or empty key, or an exception from creating or
// setting up the client, is logged and `_client` stays as it was.
void AnalyticsRepository::init(const EnvironmentLookup& environment) {
  try {
    const auto apiKey = environment(kApiKeyName);
    // Thrown to land in the handler below, so a missing key is logged the same way as a failed
    // setup.
    if (!apiKey || apiKey->isEmpty()) throw StateError("POSTHOG_API_KEY is not set");
    // Kept local until setup() has returned: a client whose setup throws is destroyed here and
    // never receives an event.
    auto client = std::make_unique<PostHogClient>(_network, _host, *apiKey, _batching);
    client->setup();
    _client = std::move(client);
  } catch (...) {
    _logger.e(QStringLiteral("Error while initializing PostHog"), std::current_exception());
  }
}

void AnalyticsRepository::identify(const QString& userId, const QString& name,
                                   const std::optional<QString>& email) {
  if (!_client) return;
  // Comes before the new identity, so that events of the previous user and of this one are not
  // tied together.
  reset();
  nlohmann::json person{{"name", name.toStdString()}};
  // Without an address the property is left out, not sent as null. toStdString() gives UTF-8, the
  // encoding nlohmann::json expects of its strings.
  if (email) person["email"] = email->toStdString();
  _client->identify(userId, std::move(person));
}

void AnalyticsRepository::reset() {
  if (_client) _client->reset();
}

// The one way for events to the client. Without a client they are lost, not queued: what happens
// before init() is not sent later. Event names must stay within Latin-1 because of the conversion.
void AnalyticsRepository::capture(const char* event, nlohmann::json properties) {
  if (_client) _client->capture(QString::fromLatin1(event), std::move(properties));
}

// The messenger goes through the nlohmann conversion of its enum, so a change to that conversion
// changes the values PostHog receives.
void AnalyticsRepository::captureMessenger(const char* event, MessengerId messengerId) {
  capture(event, {{"messenger_id", messengerId}});
}

// The wrappers from here on fix the name and properties of each event. PostHog tells events apart
// by name, so a renamed string counts as a new event and its earlier data stays under the old
// name.
void AnalyticsRepository::messengerReadyEvent(MessengerId messengerId) {
  captureMessenger("messenger_ready_event", messengerId);
}
void AnalyticsRepository::chatDoneEvent(MessengerId messengerId) {
  captureMessenger("chat_done_event", messengerId);
}
void AnalyticsRepository::messageSentEvent(MessengerId messengerId) {
  captureMessenger("message_sent_event", messengerId);
}
void AnalyticsRepository::reactionSentEvent(MessengerId messengerId) {
  captureMessenger("reaction_sent_event", messengerId);
}
// The type is reduced to a flag: every type other than `regardless` is sent as false.
void AnalyticsRepository::sendLaterMessageAddedEvent(MessengerId messengerId,
                                                     SendLaterMessageType type) {
  capture(
      "send_later_message_added_event",
      {{"messenger_id", messengerId}, {"is_regardless", type == SendLaterMessageType::regardless}});
}
// Sends the position of the first suggestion equal to the chosen text, counted from 0. With the
// suggestions a, b and c, choosing c gives 2; a text that equals none of them is sent as 0, like
// the first.
void AnalyticsRepository::sendGeneratedMessageEvent(MessengerId messengerId, bool isPersonal,
                                                    const std::vector<QString>& suggestions,
                                                    const QString& chosen) {
  const auto found = std::find(suggestions.begin(), suggestions.end(), chosen);
  const auto index = found == suggestions.end() ? 0 : found - suggestions.begin();
  capture(
      "send_generated_message_event",
      {{"messenger_id", messengerId}, {"is_personal", isPersonal}, {"suggestion_index", index}});
}
void AnalyticsRepository::generateMessagesResponseEvent(MessengerId messengerId, bool isPersonal) {
  capture("generate_messages_response_event",
          {{"messenger_id", messengerId}, {"is_personal", isPersonal}});
}
void AnalyticsRepository::messengerLoggedOutEvent(MessengerId messengerId) {
  captureMessenger("messenger_logged_out_event", messengerId);
}
// A missing source is sent as `unknown`, so the property is present in every such event.
void AnalyticsRepository::messageInButtonPressedEvent(std::optional<MessengerId> fromMessengerId,
                                                      MessengerId toMessengerId) {
  capture("message_in_button_pressed_event",
          {{"from_messenger_id", fromMessengerId.value_or(MessengerId::unknown)},
           {"to_messenger_id", toMessengerId}});
}
void AnalyticsRepository::groupNameChangedEvent(MessengerId messengerId) {
  captureMessenger("group_name_changed_event", messengerId);
}
void AnalyticsRepository::composeNewChatCreatedEvent(MessengerId messengerId) {
  captureMessenger("compose_new_chat_created_event", messengerId);
}
void AnalyticsRepository::composeExistingChatCompletedEvent(MessengerId messengerId) {
  captureMessenger("compose_existing_chat_completed_event", messengerId);
}
void AnalyticsRepository::chatMutedEvent(MessengerId messengerId) {
  captureMessenger("chat_muted_event", messengerId);
}
void AnalyticsRepository::chatUnmutedEvent(MessengerId messengerId) {
  captureMessenger("chat_unmuted_event", messengerId);
}
void AnalyticsRepository::chatAddedToSplitInboxEvent(MessengerId messengerId) {
  captureMessenger("chat_added_to_split_inbox_event", messengerId);
}
void AnalyticsRepository::chatRemovedFromSplitInboxEvent(MessengerId messengerId) {
  captureMessenger("chat_removed_from_split_inbox_event", messengerId);
}
void AnalyticsRepository::chatMarkedImportantEvent(MessengerId messengerId) {
  captureMessenger("chat_marked_important_event", messengerId);
}
void AnalyticsRepository::chatUnmarkedImportantEvent(MessengerId messengerId) {
  captureMessenger("chat_unmarked_important_event", messengerId);
}
void AnalyticsRepository::searchedChatOpenedEvent(MessengerId messengerId) {
  captureMessenger("searched_chat_opened_event", messengerId);
}
// The event name is spelled like the method; searches in PostHog have to use this spelling.
void AnalyticsRepository::quickSetupMessangerOpenedEvent(MessengerId messengerId) {
  captureMessenger("quick_setup_messanger_opened_event", messengerId);
}
void AnalyticsRepository::sendLaterMessageContentEditedEvent(MessengerId messengerId) {
  captureMessenger("send_later_message_content_edited_event", messengerId);
}
void AnalyticsRepository::sendLaterMessageTimeEditedEvent(MessengerId messengerId) {
  captureMessenger("send_later_message_time_edited_event", messengerId);
}
void AnalyticsRepository::sendLaterMessageSentNowEvent(MessengerId messengerId) {
  captureMessenger("send_later_message_sent_now_event", messengerId);
}
void AnalyticsRepository::sendLaterMessageDeletedEvent(MessengerId messengerId) {
  captureMessenger("send_later_message_deleted_event", messengerId);
}

void AnalyticsRepository::changedSplitInboxFilterEvent(const QString& filterType) {
  capture("changed_split_inbox_filter_event", {{"filter_type", filterType.toStdString()}});
}
void AnalyticsRepository::commandSelectedInCommandBarEvent(const QString& commandName) {
  capture("command_selected_in_command_bar_event", {{"command_name", commandName.toStdString()}});
}
// A missing command name is sent as an empty string, so the property is there either way.
void AnalyticsRepository::completedCommandByCommandBarEvent(
    const std::optional<QString>& commandName) {
  capture("completed_command_by_command_bar_event",
          {{"command_name", commandName.value_or(QString()).toStdString()}});
}

// `$screen` and `$screen_name` are PostHog's own names for a screen view; the dollar signs belong
// to them and must stay.
void AnalyticsRepository::screenViewEvent(const QString& routeName) {
  capture("$screen", {{"$screen_name", routeName.toStdString()}});
}

// From here to the end the events pass no properties: the name alone carries the meaning.
void AnalyticsRepository::notesAddedEvent() {
  capture("notes_added_event");
}
void AnalyticsRepository::notesUpdatedEvent() {
  capture("notes_updated_event");
}
void AnalyticsRepository::notesDeletedEvent() {
  capture("notes_deleted_event");
}
void AnalyticsRepository::reminderAddedEvent() {
  capture("reminder_added_event");
}
void AnalyticsRepository::reminderUpdatedEvent() {
  capture("reminder_updated_event");
}
void AnalyticsRepository::reminderDeletedEvent() {
  capture("reminder_deleted_event");
}
void AnalyticsRepository::reminderReadEvent() {
  capture("reminder_read_event");
}
void AnalyticsRepository::createdSplitInboxEvent() {
  capture("created_split_inbox_event");
}
void AnalyticsRepository::deletedSplitInboxEvent() {
  capture("deleted_split_inbox_event");
}
void AnalyticsRepository::nameChangedEvent() {
  capture("name_changed_event");
}
void AnalyticsRepository::locationChangedEvent() {
  capture("location_changed_event");
}
void AnalyticsRepository::profilePictureChangedEvent() {
  capture("profile_picture_changed_event");
}
void AnalyticsRepository::bioChangedEvent() {
  capture("bio_changed_event");
}
// Opening and closing are two events, not one with a flag; so are the spelling and grammar
// switches below. The current state follows only from which of the pair came last.
void AnalyticsRepository::sidebarOpenEvent() {
  capture("sidebar_open_event");
}
void AnalyticsRepository::sidebarCloseEvent() {
  capture("sidebar_close_event");
}
void AnalyticsRepository::correctSpellingAutomaticallyEnabledEvent() {
  capture("correct_spelling_automatically_enabled_event");
}
void AnalyticsRepository::correctSpellingAutomaticallyDisabledEvent() {
  capture("correct_spelling_automatically_disabled_event");
}
void AnalyticsRepository::checkGrammarWithSpellingEnabledEvent() {
  capture("check_grammar_with_spelling_enabled_event");
}
void AnalyticsRepository::checkGrammarWithSpellingDisabledEvent() {
  capture("check_grammar_with_spelling_disabled_event");
}
void AnalyticsRepository::checkSpellingWhileTypingEnabledEvent() {
  capture("check_spelling_while_typing_enabled_event");
}
void AnalyticsRepository::checkSpellingWhileTypingDisabledEvent() {
  capture("check_spelling_while_typing_disabled_event");
}
void AnalyticsRepository::searchFocusedEvent() {
  capture("search_focused_event");
}
void AnalyticsRepository::newComposeChatEvent() {
  capture("new_compose_chat_event");
}
// Sent under the name "closed", although the method says deleted: look for it in PostHog by the
// string.
void AnalyticsRepository::composeChatDeletedEvent() {
  capture("compose_chat_closed_event");
}
// Each of these two filters has an event of its own, whereas changedSplitInboxFilterEvent() sends
// its filter as a property.
void AnalyticsRepository::unreadMessagesFilterEvent() {
  capture("unread_messages_filter_event");
}
void AnalyticsRepository::allMessagesFilterEvent() {
  capture("all_messages_filter_event");
}
// Separate from openCommandBarEvent(), and neither sends the other: a caller that wants both
// recorded has to call both.
void AnalyticsRepository::commandBarButtonPressedEvent() {
  capture("command_bar_button_pressed_event");
}
void AnalyticsRepository::openCommandBarEvent() {
  capture("open_command_bar_event");
}
void AnalyticsRepository::settingsOpenedEvent() {
  capture("settings_opened_event");
}

}  // namespace lumra::core
