#include "core/analytics/analytics_repository.h"

#include "core/errors.h"

namespace lumra::core {

AnalyticsRepository::AnalyticsRepository(AppLogger& logger, QNetworkAccessManager& network,
                                         QUrl host, PostHogClient::Batching batching)
    : _logger(logger), _network(network), _host(std::move(host)), _batching(batching) {}

AnalyticsRepository::~AnalyticsRepository() = default;

void AnalyticsRepository::init(const EnvironmentLookup& environment) {
  try {
    const auto apiKey = environment(kApiKeyName);
    if (!apiKey || apiKey->isEmpty()) throw StateError("POSTHOG_API_KEY is not set");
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
  reset();
  nlohmann::json person{{"name", name.toStdString()}};
  if (email) person["email"] = email->toStdString();
  _client->identify(userId, std::move(person));
}

void AnalyticsRepository::reset() {
  if (_client) _client->reset();
}

void AnalyticsRepository::capture(const char* event, nlohmann::json properties) {
  if (_client) _client->capture(QString::fromLatin1(event), std::move(properties));
}

void AnalyticsRepository::changedSplitInboxFilterEvent(const QString& filterType) {
  capture("changed_split_inbox_filter_event", {{"filter_type", filterType.toStdString()}});
}
void AnalyticsRepository::commandSelectedInCommandBarEvent(const QString& commandName) {
  capture("command_selected_in_command_bar_event", {{"command_name", commandName.toStdString()}});
}
void AnalyticsRepository::completedCommandByCommandBarEvent(
    const std::optional<QString>& commandName) {
  capture("completed_command_by_command_bar_event",
          {{"command_name", commandName.value_or(QString()).toStdString()}});
}

void AnalyticsRepository::notesAddedEvent() { capture("notes_added_event"); }
void AnalyticsRepository::notesUpdatedEvent() { capture("notes_updated_event"); }
void AnalyticsRepository::notesDeletedEvent() { capture("notes_deleted_event"); }
void AnalyticsRepository::reminderAddedEvent() { capture("reminder_added_event"); }
void AnalyticsRepository::reminderUpdatedEvent() { capture("reminder_updated_event"); }
void AnalyticsRepository::reminderDeletedEvent() { capture("reminder_deleted_event"); }
void AnalyticsRepository::reminderReadEvent() { capture("reminder_read_event"); }
void AnalyticsRepository::createdSplitInboxEvent() { capture("created_split_inbox_event"); }
void AnalyticsRepository::deletedSplitInboxEvent() { capture("deleted_split_inbox_event"); }
void AnalyticsRepository::nameChangedEvent() { capture("name_changed_event"); }
void AnalyticsRepository::locationChangedEvent() { capture("location_changed_event"); }
void AnalyticsRepository::profilePictureChangedEvent() { capture("profile_picture_changed_event"); }
void AnalyticsRepository::bioChangedEvent() { capture("bio_changed_event"); }
void AnalyticsRepository::sidebarOpenEvent() { capture("sidebar_open_event"); }
void AnalyticsRepository::sidebarCloseEvent() { capture("sidebar_close_event"); }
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
void AnalyticsRepository::searchFocusedEvent() { capture("search_focused_event"); }
void AnalyticsRepository::newComposeChatEvent() { capture("new_compose_chat_event"); }
void AnalyticsRepository::composeChatDeletedEvent() { capture("compose_chat_closed_event"); }
void AnalyticsRepository::unreadMessagesFilterEvent() { capture("unread_messages_filter_event"); }
void AnalyticsRepository::allMessagesFilterEvent() { capture("all_messages_filter_event"); }
void AnalyticsRepository::commandBarButtonPressedEvent() {
  capture("command_bar_button_pressed_event");
}
void AnalyticsRepository::openCommandBarEvent() { capture("open_command_bar_event"); }
void AnalyticsRepository::settingsOpenedEvent() { capture("settings_opened_event"); }

}  // namespace lumra::core
