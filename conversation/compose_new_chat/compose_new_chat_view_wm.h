#pragma once

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "conversation/chat/conversation_services.h"
#include "conversation/compose_new_chat/participant_suggestion.h"
#include "core/logging/app_logger.h"
#include "core/observable.h"
#include "features/compose/compose_repository.h"

namespace lumra::conversation {

// What the compose editor reads beside the conversation screens' services.
struct ComposeNewChatServices {
  ConversationServices& conversation;
  features::ComposeRepository& compose;
  core::AppLogger& logger;
};

// The state of the compose editor of one compose chat: the chosen recipients, the offered
// ones, the existing chat with exactly the chosen people, and sending: into that chat, or into
// a new chat (a named group for several recipients outside iMessage). Everything entered is
// saved back to the compose chat. GUI thread.
class ComposeNewChatViewWm {
 public:
  using Suggestions = std::vector<ParticipantSuggestion>;
  using DialogPtr = std::shared_ptr<core::UnifiedDialogEntity>;

  static constexpr std::chrono::milliseconds kSuggestionsDebounce{300};
  static constexpr std::chrono::milliseconds kKeysReadyDelay{100};
  static constexpr std::chrono::milliseconds kKeysPause{200};
  static constexpr std::chrono::milliseconds kFocusChatDelay{50};

  // What the screen does for the model.
  struct Hooks {
    std::function<void()> focusMessageInput;
    std::function<void()> focusRecipients;
    std::function<void()> unfocusInputs;
    std::function<QCoro::Task<std::optional<QString>>()> askGroupName;
    std::function<void()> showCreateFailure;
    std::function<void()> showSendFailure;
    // The messenger did not say what became of the press: it may have gone through.
    std::function<void()> showCreateUnconfirmed;
    std::function<void()> showSendUnconfirmed;
  };

  ComposeNewChatViewWm(ComposeNewChatServices services, qint64 composeChatId, Hooks hooks);
  ~ComposeNewChatViewWm();

  // The stored draft text and recipients, taken in without change handling; then follows the
  // app events.
  void init();
  // Keys pass and the recipients take the focus a moment after the editor is first drawn.
  void onFirstFrame();
  // Saves the compose chat (without waiting) and drops every answer still to come.
  void dispose();

  qint64 composeChatId() const { return _composeChatId; }
  // The stored draft text at start, when there was one.
  std::optional<QString> initialText() const;

  core::ValueNotifier<Suggestions>& selectedParticipants() { return _selected; }
  core::ValueNotifier<Suggestions>& suggestions() { return _suggestions; }
  core::ValueNotifier<DialogPtr>& matchedDialog() { return _matchedDialog; }
  core::ValueNotifier<bool>& canSend() { return _canSend; }
  core::ValueNotifier<bool>& loading() { return _loading; }

  // Whether the editor's key handler lets every key pass.
  bool ignoresKeys() const { return _popoverOpen || !_keysReady; }
  // Whether a search for the recipients text waits for its pause.
  bool suggestionsPending() const { return _suggestionsDebounce.isActive(); }
  // Keys pass for a short while, so the key that moved the focus acts only once.
  void pauseKeys();

  void onMessageTextChanged(const QString& text);
  void onRecipientsTextChanged(const QString& text);
  void onParticipantSuggestionChoosen(int index);
  void onSelectedParticipantChanged(Suggestions selected);
  void onParticipantsInputPopoverOpened(bool open) { _popoverOpen = open; }

  // Sends into the matched chat or creates a new one; see the class comment.
  QCoro::Task<> createNewChat();

 private:
  void onInputDataChanged();
  void onSelectedParticipantsChanged();
  QCoro::Task<> updateMatchedDialog();
  QCoro::Task<> updateParticipantsSuggestions();
  QCoro::Task<> offerTypedAddress(int query, core::MessengerId messengerId, QString text);
  void publishTypedSuggestions();
  // What a press sends, kept when its outcome is unknown: a press of the same text repeats it
  // as it went, so that the messenger can tell a repeat (the same send id into an existing
  // chat; the same group name for a new one, by which the messenger finds what it made).
  struct Press {
    QString text;
    QString sendId;
    std::optional<QString> groupName;
  };
  Press pressOf(const QString& text) const;

  QCoro::Task<> saveComposeChat();
  QCoro::Task<> sendIntoMatchedDialog(DialogPtr dialog, QString text);
  QCoro::Task<> createChat(QString text);
  features::UpdateComposeRequest request() const;
  std::vector<core::UnifiedObjectId> knownAccounts() const;

  ComposeNewChatServices _services;
  qint64 _composeChatId;
  Hooks _hooks;
  QString _messageText;
  QString _recipientsText;
  core::ValueNotifier<Suggestions> _selected;
  core::ValueNotifier<Suggestions> _suggestions;
  core::ValueNotifier<DialogPtr> _matchedDialog;
  core::ValueNotifier<bool> _canSend{false};
  core::ValueNotifier<bool> _loading{false};
  bool _popoverOpen = false;
  bool _keysReady = false;
  // Only the newest look-up of each kind may apply its answer.
  int _suggestionsQuery = 0;
  // The newest recipients text looked up: its known people and the messengers that accepted it.
  struct TypedSuggestions {
    QString text;
    Suggestions known;
    std::set<core::MessengerId> accepted;
  };
  TypedSuggestions _typed;
  int _matchQuery = 0;
  std::optional<Press> _unconfirmed;
  core::Subscription _events;
  // Owns the timers: none fires after the model is gone.
  QObject _timers;
  QTimer _suggestionsDebounce;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::conversation
