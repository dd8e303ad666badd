/*
 * Keeps the state behind one compose editor. Typed recipients text passes a debounce, is matched
 * against the people directory and the messengers' address checks, and ends up as offered rows;
 * picking a row moves it to the chosen recipients, which triggers a save and a search for an
 * existing chat with the same people. A press saves the draft, then either sends into that chat or
 * creates a new one. The work runs in coroutines that can outlast the model, so they copy what
 * they need before waiting, then check `_alive` and, for look-ups, a query counter before touching
 * members.
 */
#include "conversation/compose_new_chat/compose_new_chat_view_wm.h"

#include <QCoroTimer>
#include <QUuid>
#include <algorithm>

#include "core/errors.h"
#include "core/fire_and_forget.h"
#include "core/logging/stack_trace.h"

namespace lumra::conversation {

namespace {

// The messengers asked about a typed address, in the order their suggestions appear.
constexpr core::MessengerId kIdentifierMessengers[] = {
    core::MessengerId::telegram, core::MessengerId::whatsapp, core::MessengerId::imessage};

// Null when the suggestion holds the other type. The variant has just two alternatives, so callers
// dereference `asUnknown` unchecked once `asKnown` gave null; a third alternative would break
// them.
const KnownParticipantSuggestion* asKnown(const ParticipantSuggestion& suggestion) {
  return std::get_if<KnownParticipantSuggestion>(&suggestion);
}

// Also serves as a predicate for `std::any_of`, where a non-null pointer counts as true.
const UnknownParticipantSuggestion* asUnknown(const ParticipantSuggestion& suggestion) {
  return std::get_if<UnknownParticipantSuggestion>(&suggestion);
}

}  // namespace

ComposeNewChatViewWm::ComposeNewChatViewWm(ComposeNewChatServices services, qint64 composeChatId,
                                           Hooks hooks)
    : _services(services), _composeChatId(composeChatId), _hooks(std::move(hooks)) {
  // Each `start()` restarts the running timer, so a burst of typing ends in one look-up: changes
  // at 0, 100 and 200 ms lead to a single search at about 500 ms.
  _suggestionsDebounce.setSingleShot(true);
  _suggestionsDebounce.setInterval(kSuggestionsDebounce);
  _suggestionsDebounce.setTimerType(Qt::PreciseTimer);
  // The model is no QObject, so `_timers` stands in as the context that ties the connection to its
  // lifetime.
  QObject::connect(&_suggestionsDebounce, &QTimer::timeout, &_timers, [this] {
    core::fireAndForget(updateParticipantsSuggestions(), "suggesting recipients");
  });
}

ComposeNewChatViewWm::~ComposeNewChatViewWm() {
  dispose();
}

void ComposeNewChatViewWm::init() {
  _events = _services.conversation.appEvents.eventsStream().listen(
      [this](const core::AppEventPtr& event) {
        if (event->as<core::FocusChatInput>()) _hooks.focusMessageInput();
      });
  // The stored recipients go straight into `_selected`, past the change handlers: loading starts
  // no save and no chat search, and `_canSend` stays false until a handler runs.
  if (const auto& stored = _services.compose.composeChats().value(_composeChatId)) {
    _messageText = stored->draftText;
    Suggestions selected;
    for (const auto& participant : stored->participants)
      selected.emplace_back(KnownParticipantSuggestion{participant.participantId.toLongLong(),
                                                       participant.unifiedId});
    // Their messenger is not stored: iMessage takes any address.
    for (const auto& identifier : stored->unknownParticipants)
      selected.emplace_back(UnknownParticipantSuggestion{identifier, core::MessengerId::imessage});
    _selected.set(std::move(selected));
  }
}

void ComposeNewChatViewWm::onFirstFrame() {
  // Late enough to follow the inbox's own hand-over of the focus to a newly focused chat, which
  // it schedules as it builds the page, however long the build took.
  QTimer::singleShot(kKeysReadyDelay, &_timers, [this] {
    _keysReady = true;
    _hooks.focusRecipients();
  });
}

void ComposeNewChatViewWm::dispose() {
  // The destructor calls this again after an explicit call; the emptied `_alive` makes the second
  // call do nothing.
  if (!_alive) return;
  // Expires the weak pointers held by waiting coroutines, which then return without touching
  // members.
  _alive.reset();
  _events.cancel();
  _suggestionsDebounce.stop();
  // A compose chat already turned into a chat stays deleted.
  if (_services.compose.composeChats().value(_composeChatId))
    core::fireAndForget(saveComposeChat(), "saving a compose chat");
}

std::optional<QString> ComposeNewChatViewWm::initialText() const {
  if (_messageText.isEmpty()) return std::nullopt;
  return _messageText;
}

// Sets the same flag that `onFirstFrame` raises, so keys are ignored until the timer sets it back.
void ComposeNewChatViewWm::pauseKeys() {
  _keysReady = false;
  QTimer::singleShot(kKeysPause, &_timers, [this] { _keysReady = true; });
}

void ComposeNewChatViewWm::onMessageTextChanged(const QString& text) {
  _messageText = text;
  onInputDataChanged();
}

// Only the text is stored here; the look-up reads `_recipientsText` when the timer fires and so
// sees the newest one.
void ComposeNewChatViewWm::onRecipientsTextChanged(const QString& text) {
  _recipientsText = text;
  _suggestionsDebounce.start();
}

// `index` is a row of the list offered right now. Choosing someone already selected adds no
// duplicate but still clears the rows and runs the change handling.
void ComposeNewChatViewWm::onParticipantSuggestionChoosen(int index) {
  pauseKeys();
  const auto offered = _suggestions.value();
  if (index < 0 || index >= static_cast<int>(offered.size())) return;
  auto selected = _selected.value();
  if (std::find(selected.begin(), selected.end(), offered[index]) == selected.end())
    selected.push_back(offered[index]);
  _selected.set(std::move(selected));
  // Checks still running for the chosen text add nothing.
  ++_suggestionsQuery;
  _suggestions.set({});
  onSelectedParticipantsChanged();
}

void ComposeNewChatViewWm::onSelectedParticipantChanged(Suggestions selected) {
  _selected.set(std::move(selected));
  onSelectedParticipantsChanged();
}

// A text of spaces alone counts as empty. Clearing the text is saved at once, while other text
// waits for the next recipients change, press or `dispose`. Sending needs both a recipient and a
// text.
void ComposeNewChatViewWm::onInputDataChanged() {
  const bool empty = _messageText.trimmed().isEmpty();
  if (empty) core::fireAndForget(saveComposeChat(), "saving a compose chat");
  _canSend.set(!_selected.value().empty() && !empty);
}

void ComposeNewChatViewWm::onSelectedParticipantsChanged() {
  onInputDataChanged();
  core::fireAndForget(saveComposeChat(), "saving a compose chat");
  core::fireAndForget(updateMatchedDialog(), "finding the chat of the recipients");
}

std::vector<core::UnifiedObjectId> ComposeNewChatViewWm::knownAccounts() const {
  std::vector<core::UnifiedObjectId> accounts;
  for (const auto& suggestion : _selected.value())
    if (const auto* known = asKnown(suggestion)) accounts.push_back(known->messengerAccountId);
  return accounts;
}

// An existing chat is looked for only when every recipient is a known person; a single typed
// address clears the match without asking the aggregator.
QCoro::Task<> ComposeNewChatViewWm::updateMatchedDialog() {
  // Counted up before the early return too, so an older search that is still running cannot put
  // its chat back after the match was cleared.
  const int query = ++_matchQuery;
  const auto& selected = _selected.value();
  if (selected.empty() || std::any_of(selected.begin(), selected.end(), asUnknown)) {
    _matchedDialog.set(nullptr);
    co_return;
  }
  const std::weak_ptr<const bool> alive = _alive;
  auto found =
      co_await _services.conversation.aggregator.findDialogWithSameParticipants(knownAccounts());
  // `alive` has to be tested first: comparing `_matchQuery` reads a member, which is gone once the
  // model is.
  if (alive.expired() || query != _matchQuery) co_return;
  _matchedDialog.set(std::move(found));
}

// The known people show when the pause ends; each messenger that accepts the text as an
// address adds its row, in its place, as its check answers. A check that fails leaves out only
// its own row.
QCoro::Task<> ComposeNewChatViewWm::updateParticipantsSuggestions() {
  // Raised before the empty-text return, so emptying the field also drops address checks still
  // under way.
  const int query = ++_suggestionsQuery;
  std::optional<core::MessengerId> messenger;
  std::vector<qint64> chosenPeople;
  bool typedAlready = false;
  const QString text = _recipientsText.trimmed().toLower();
  for (const auto& suggestion : _selected.value()) {
    if (const auto* known = asKnown(suggestion)) {
      // The first known recipient fixes the messenger for the directory search: after a Telegram
      // account is chosen, only Telegram accounts are offered.
      if (!messenger) messenger = known->messengerAccountId.messengerId();
      chosenPeople.push_back(known->participantId);
    } else if (asUnknown(suggestion)->identifier == text) {
      typedAlready = true;
    }
  }
  if (text.isEmpty()) co_return;
  // Replaced as a whole, which also empties the set of accepting messengers, so no address row of
  // the previous text survives.
  _typed = {text,
            knownParticipantSuggestions(_services.conversation.participants.participants().values(),
                                        text, messenger, chosenPeople),
            {}};
  publishTypedSuggestions();
  // The address is already a recipient, so only the directory matches are shown.
  if (typedAlready) co_return;
  for (const auto messengerId : kIdentifierMessengers)
    core::fireAndForget(offerTypedAddress(query, messengerId, text), "checking an address");
}

// `text` is taken by value because the coroutine goes on after its caller has returned.
QCoro::Task<> ComposeNewChatViewWm::offerTypedAddress(int query, core::MessengerId messengerId,
                                                      QString text) {
  const std::weak_ptr<const bool> alive = _alive;
  auto& aggregator = _services.conversation.aggregator;
  bool accepted = false;
  try {
    accepted = co_await aggregator.userIdentificatorIsValid(messengerId, text);
  } catch (const std::exception&) {
    co_return;
  }
  // A newer text was typed, or a row chosen, meanwhile.
  if (!accepted || alive.expired() || query != _suggestionsQuery) co_return;
  // An unchanged query number means `_typed` still belongs to `text`, since it is only replaced
  // after the counter has moved on.
  _typed.accepted.insert(messengerId);
  publishTypedSuggestions();
}

// Rebuilds the list in the fixed messenger order, whatever order the answers came in. With two
// known people, iMessage answering first takes row 2; when Telegram answers later it takes row 2
// and iMessage moves to row 3.
void ComposeNewChatViewWm::publishTypedSuggestions() {
  auto found = _typed.known;
  for (const auto messengerId : kIdentifierMessengers)
    if (_typed.accepted.contains(messengerId))
      found.emplace_back(UnknownParticipantSuggestion{_typed.text, messengerId});
  _suggestions.set(std::move(found));
}

// Known and typed recipients go into separate lists, so their mixed order is lost: `init` restores
// known people first, then addresses. Ids are written as decimal text, which `init` parses back.
features::UpdateComposeRequest ComposeNewChatViewWm::request() const {
  features::UpdateComposeRequest request{.draftText = _messageText.trimmed()};
  for (const auto& suggestion : _selected.value()) {
    if (const auto* known = asKnown(suggestion))
      request.participants.push_back(
          {QString::number(known->participantId), known->messengerAccountId});
    else
      request.unknownParticipants.push_back(asUnknown(suggestion)->identifier);
  }
  return request;
}

QCoro::Task<> ComposeNewChatViewWm::saveComposeChat() {
  // QCoro tasks start running at once, so `request()` is built before any wait. That is why
  // `dispose` can start a save without waiting, even from the destructor.
  co_await _services.compose.updateComposeChat(_composeChatId, request());
}

QCoro::Task<> ComposeNewChatViewWm::createNewChat() {
  if (!_services.compose.composeChats().value(_composeChatId))
    throw core::StateError("Compose chat is null");
  _hooks.unfocusInputs();
  _loading.set(true);
  const std::weak_ptr<const bool> alive = _alive;
  // Taken before the save, so typing during the wait does not change what is sent.
  const QString text = _messageText.trimmed();
  try {
    // A failed save ends the press: loading is switched off and the error goes on to the caller,
    // with nothing sent.
    co_await saveComposeChat();
  } catch (...) {
    if (!alive.expired()) _loading.set(false);
    throw;
  }
  if (alive.expired()) co_return;
  if (auto dialog = _matchedDialog.value())
    co_await sendIntoMatchedDialog(std::move(dialog), text);
  else
    co_await createChat(text);
}

// Compares the trimmed text alone. Pressing again with "Hi" after an unconfirmed "Hi" reuses its
// send id and group name; "Hi!" gets a fresh id and no name.
ComposeNewChatViewWm::Press ComposeNewChatViewWm::pressOf(const QString& text) const {
  if (_unconfirmed && _unconfirmed->text == text) return *_unconfirmed;
  return {text, QUuid::createUuid().toString(QUuid::WithoutBraces), std::nullopt};
}

// Sends first: the compose chat goes only once its text is in the chat.
QCoro::Task<> ComposeNewChatViewWm::sendIntoMatchedDialog(DialogPtr dialog, QString text) {
  // Copied into the coroutine, because the model and its members may be destroyed while the send
  // is awaited.
  const auto services = _services;
  const auto hooks = _hooks;
  const auto id = _composeChatId;
  const std::weak_ptr<const bool> alive = _alive;
  const auto dialogId = dialog->id();
  const auto press = pressOf(text);
  std::exception_ptr failure;
  bool unconfirmed = false;
  try {
    co_await services.conversation.aggregator.sendMessage(
        std::make_shared<const core::SendTextMessageDTO>(dialogId, text, std::nullopt,
                                                         press.sendId));
  } catch (const core::UnconfirmedOutcomeError&) {
    failure = std::current_exception();
    unconfirmed = true;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    services.logger.e(unconfirmed ? QStringLiteral("Could not confirm that the message was sent")
                                  : QStringLiteral("Failed to send message"),
                      failure);
    if (!alive.expired()) {
      // Only an unknown outcome keeps the press for a repeat. After a definite failure the next
      // press gets a new send id.
      _unconfirmed = unconfirmed ? std::optional(press) : std::nullopt;
      unconfirmed ? hooks.showSendUnconfirmed() : hooks.showSendFailure();
      _loading.set(false);
    }
    co_return;
  }
  // The editor goes with its compose chat.
  co_await services.compose.deleteComposeChat(id);
  services.conversation.appEvents.sendEvent(core::FocusChat(dialogId));
  services.conversation.analytics.composeExistingChatCompletedEvent(dialogId.messengerId());
}

QCoro::Task<> ComposeNewChatViewWm::createChat(QString text) {
  const auto services = _services;
  const auto hooks = _hooks;
  const auto id = _composeChatId;
  const std::weak_ptr<const bool> alive = _alive;
  // The recipients are fixed here, before the first wait, so changes made while the name is asked
  // do not reach the new chat.
  const auto selected = _selected.value();
  const auto accounts = knownAccounts();
  auto press = pressOf(text);
  QStringList identifiers;
  for (const auto& suggestion : selected)
    if (const auto* unknown = asUnknown(suggestion)) identifiers.push_back(unknown->identifier);
  try {
    auto messenger = core::MessengerId::imessage;
    // With typed addresses alone the messenger stays iMessage. Otherwise the first known account
    // decides, and a Telegram account beside a WhatsApp one throws, ending in the general handler
    // below as a creation failure.
    if (!accounts.empty()) {
      messenger = accounts.front().messengerId();
      const auto other = [messenger](const auto& account) {
        return account.messengerId() != messenger;
      };
      if (std::any_of(accounts.begin(), accounts.end(), other))
        throw core::Error("All participants must be from the same messenger");
    }
    // A repeat keeps the name the messenger may have made its group under.
    if (selected.size() >= 2 && messenger != core::MessengerId::imessage && !press.groupName) {
      // Two WhatsApp recipients get here, three iMessage ones do not and are created without a
      // name.
      press.groupName = co_await hooks.askGroupName();
      if (alive.expired()) co_return;
      // Closing the prompt is a cancel, not an error: nothing is shown and the compose chat stays.
      if (!press.groupName) {
        _loading.set(false);
        co_return;
      }
    }
    const auto dialogId = co_await services.conversation.aggregator.createChat(
        press.groupName, text, accounts, identifiers);
    // The editor goes with its compose chat.
    co_await services.compose.deleteComposeChat(id);
    services.conversation.appEvents.sendEvent(core::FocusMessengerSplitInbox(messenger));
    // The editor is gone by now; the app may go during the pause too.
    const auto appAlive = services.conversation.aggregator.lifetime();
    co_await QCoro::sleepFor(kFocusChatDelay);
    if (appAlive.expired()) co_return;
    services.conversation.appEvents.sendEvent(core::FocusChat(dialogId));
    services.conversation.analytics.composeNewChatCreatedEvent(messenger);
  } catch (const core::UnconfirmedOutcomeError&) {
    services.logger.e(QStringLiteral("Could not confirm that the chat was created"),
                      std::current_exception(), core::StackTrace::current());
    if (!alive.expired()) {
      // Holds the group name just entered, so repeating the same text skips the prompt.
      _unconfirmed = press;
      hooks.showCreateUnconfirmed();
    }
  } catch (...) {
    services.logger.e(QStringLiteral("Failed to create chat"), std::current_exception(),
                      core::StackTrace::current());
    if (!alive.expired()) {
      _unconfirmed.reset();
      hooks.showCreateFailure();
    }
  }
  // Also reached after success, when the model is normally gone already.
  if (!alive.expired()) _loading.set(false);
}

}  // namespace lumra::conversation
