#pragma once

#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "core/analytics/posthog_client.h"
#include "core/chat_model/enums.h"
#include "core/logging/app_logger.h"

namespace lumra::core {

// The user's use of the app as named events, one operation per event so that no caller
// spells a name. Off until `init` succeeds; while off every operation does nothing.
// GUI thread only.
class AnalyticsRepository {
 public:
  static constexpr char kApiKeyName[] = "POSTHOG_API_KEY";
  // Reads one value of the environment file; throws when the file was not loaded.
  using EnvironmentLookup = std::function<std::optional<QString>(const QString& key)>;

  AnalyticsRepository(AppLogger& logger, QNetworkAccessManager& network, QUrl host,
                      PostHogClient::Batching batching = {});
  ~AnalyticsRepository();

  // Starts the client with the environment's key; a failure is logged once and leaves
  // analytics off for the run.
  void init(const EnvironmentLookup& environment);
  bool enabled() const { return _client != nullptr; }

  // Forgets any earlier user, then identifies this one by id with "name" and, when there is
  // one, "email".
  void identify(const QString& userId, const QString& name, const std::optional<QString>& email);
  void reset();

  // Messengers go out in their stored form ("TELEGRAM").
  void messengerReadyEvent(MessengerId messengerId);
  void chatDoneEvent(MessengerId messengerId);
  void messageSentEvent(MessengerId messengerId);
  void reactionSentEvent(MessengerId messengerId);
  void sendLaterMessageAddedEvent(MessengerId messengerId, SendLaterMessageType type);
  // "suggestion_index" is the chosen text's position in `suggestions`, 0 when it is not there.
  void sendGeneratedMessageEvent(MessengerId messengerId, bool isPersonal,
                                 const std::vector<QString>& suggestions, const QString& chosen);
  void generateMessagesResponseEvent(MessengerId messengerId, bool isPersonal);
  void messengerLoggedOutEvent(MessengerId messengerId);
  // `fromMessengerId`: the messenger of the chat the panel belongs to; none gives "UNKNOWN".
  void messageInButtonPressedEvent(std::optional<MessengerId> fromMessengerId,
                                   MessengerId toMessengerId);
  void groupNameChangedEvent(MessengerId messengerId);
  void composeNewChatCreatedEvent(MessengerId messengerId);
  void composeExistingChatCompletedEvent(MessengerId messengerId);
  void chatMutedEvent(MessengerId messengerId);
  void chatUnmutedEvent(MessengerId messengerId);
  void chatAddedToSplitInboxEvent(MessengerId messengerId);
  void chatRemovedFromSplitInboxEvent(MessengerId messengerId);
  void chatMarkedImportantEvent(MessengerId messengerId);
  void chatUnmarkedImportantEvent(MessengerId messengerId);
  void searchedChatOpenedEvent(MessengerId messengerId);
  void quickSetupMessangerOpenedEvent(MessengerId messengerId);
  void sendLaterMessageContentEditedEvent(MessengerId messengerId);
  void sendLaterMessageTimeEditedEvent(MessengerId messengerId);
  void sendLaterMessageSentNowEvent(MessengerId messengerId);
  void sendLaterMessageDeletedEvent(MessengerId messengerId);

  void changedSplitInboxFilterEvent(const QString& filterType);
  void commandSelectedInCommandBarEvent(const QString& commandName);
  void completedCommandByCommandBarEvent(const std::optional<QString>& commandName);

  void notesAddedEvent();
  void notesUpdatedEvent();
  void notesDeletedEvent();
  void reminderAddedEvent();
  void reminderUpdatedEvent();
  void reminderDeletedEvent();
  void reminderReadEvent();
  void createdSplitInboxEvent();
  void deletedSplitInboxEvent();
  void nameChangedEvent();
  void locationChangedEvent();
  void profilePictureChangedEvent();
  void bioChangedEvent();
  void sidebarOpenEvent();
  void sidebarCloseEvent();
  void correctSpellingAutomaticallyEnabledEvent();
  void correctSpellingAutomaticallyDisabledEvent();
  void checkGrammarWithSpellingEnabledEvent();
  void checkGrammarWithSpellingDisabledEvent();
  void checkSpellingWhileTypingEnabledEvent();
  void checkSpellingWhileTypingDisabledEvent();
  void searchFocusedEvent();
  void newComposeChatEvent();
  void composeChatDeletedEvent();
  void unreadMessagesFilterEvent();
  void allMessagesFilterEvent();
  void commandBarButtonPressedEvent();
  void openCommandBarEvent();
  void settingsOpenedEvent();
  // A page or dialog the router showed, by its route's name.
  void screenViewEvent(const QString& routeName);

 private:
  void capture(const char* event, nlohmann::json properties = nlohmann::json::object());
  void captureMessenger(const char* event, MessengerId messengerId);

  AppLogger& _logger;
  QNetworkAccessManager& _network;
  QUrl _host;
  PostHogClient::Batching _batching;
  std::unique_ptr<PostHogClient> _client;
};

}  // namespace lumra::core
