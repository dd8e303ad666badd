/*
 * Fans the inbox's work out to the chat modules and joins what comes back. Each module fills one
 * contiguous part of the merged dialog list, and `_listedCounts` holds the lengths of those parts,
 * so a change in one repository touches that part alone before a new list is published. `init()`
 * hooks up the status listeners and starts the modules; a finished start attaches the repository
 * listeners. Coroutines that use members after a wait take `lifetime()` beforehand, because
 * `dispose()` or destruction may come while they are suspended.
 */
#include "core/aggregator/chat_modules_aggregator.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "core/aggregator/dialog_lookup.h"
#include "core/aggregator/dialog_search_score.h"
#include "core/await_all.h"
#include "core/fire_and_forget.h"

namespace lumra::core {
namespace {

// The template getModule() in the header spells the same text out itself, so a change here has to
// be made there too.
const char* const kModuleNotFound = "Module not found";

// Joins the values in the order given, so the key depends on that order: ids with the values a and
// b give "a,b", the same ids turned round give "b,a".
QString cacheKey(const std::vector<UnifiedObjectId>& ids) {
  QStringList values;
  values.reserve(static_cast<qsizetype>(ids.size()));
  for (const auto& id : ids) values.push_back(id.value());
  return values.join(u',');
}

}  // namespace

// `_listeners` and `_listedCounts` get one entry per module and share the index of `_modules`.
// Their sizes are read from the member after the move, which works because `_modules` is declared,
// and so initialised, before both.
ChatModulesAggregator::ChatModulesAggregator(std::vector<std::unique_ptr<Module>> modules)
    : _modules(std::move(modules)), _listeners(_modules.size()), _listedCounts(_modules.size()) {}

// `_alive` is declared last and therefore destroyed first: pointers from lifetime() have expired
// before any other member goes.
ChatModulesAggregator::~ChatModulesAggregator() = default;

// The calls come from the status listeners that init() installs, so nothing is reported before
// init() has run.
Subscription ChatModulesAggregator::addOnModuleReadyCallback(
    std::function<void(MessengerId)> callback) {
  return _moduleReadyCallbacks.listen(
      [fn = std::move(callback)](const MessengerId& id) { fn(id); });
}

// Messages arrive through the listener that reInitModule() attaches, so a module's messages are
// not forwarded until its first start has ended.
Subscription ChatModulesAggregator::addOnNewMessageCallback(
    std::function<void(const NewMessageData&)> callback) {
  return _newMessageCallbacks.listen(std::move(callback));
}

// Called by markDialogRead() once the repository's markRead() has ended without an exception.
Subscription ChatModulesAggregator::addOnChatMarkedAsDoneCallback(
    std::function<void(const UnifiedObjectId&, ChatMarkedAsDoneReason)> callback) {
  return _chatMarkedAsDoneCallbacks.listen(
      [fn = std::move(callback)](const UnifiedObjectId& id, const ChatMarkedAsDoneReason& reason) {
        fn(id, reason);
      });
}

// The module stays owned by the aggregator, and the pointer holds as long as the aggregator does,
// since `_modules` never changes after construction.
ChatModulesAggregator::Module* ChatModulesAggregator::getModuleByMessengerId(
    MessengerId messengerId) const {
  const auto it = std::find_if(_modules.begin(), _modules.end(), [&](const auto& module) {
    return module->messengerId() == messengerId;
  });
  return it == _modules.end() ? nullptr : it->get();
}

// For callers that cannot go on without the module. In a coroutine the exception surfaces when the
// task is awaited, in a plain method such as getParticipantsListState() at the call itself.
ChatModulesAggregator::Module& ChatModulesAggregator::moduleFor(MessengerId messengerId) const {
  if (auto* module = getModuleByMessengerId(messengerId)) return *module;
  throw NotFoundError(kModuleNotFound);
}

std::vector<MessengerId> ChatModulesAggregator::getMessengerIdsFromActiveModules() const {
  std::vector<MessengerId> ids;
  ids.reserve(_modules.size());
  for (const auto& module : _modules) ids.push_back(module->messengerId());
  return ids;
}

void ChatModulesAggregator::initMappers() {
  for (const auto& module : _modules) module->registerMappers();
}

// Two passes: every status listener is in place before the first module starts, so a module that
// becomes ready early in its start is still reported.
void ChatModulesAggregator::init() {
  for (std::size_t i = 0; i < _modules.size(); ++i) {
    const MessengerId messengerId = _modules[i]->messengerId();
    _listeners[i].status = _modules[i]->status().listen([this, messengerId](const auto& status) {
      if (status == ChatModuleStatus::ready) _moduleReadyCallbacks.call(messengerId);
    });
  }
  for (const auto& module : _modules)
    fireAndForget(reInitModule(module->messengerId()), "start of a chat module");
}

// When the module's init() throws, the exception leaves before the listeners are touched, so the
// previous listeners and the previous merged list stay in place.
QCoro::Task<> ChatModulesAggregator::reInitModule(MessengerId messengerId) {
  Module& module = moduleFor(messengerId);
  // Taken before the wait: afterwards the aggregator itself may be gone, and lifetime() could no
  // longer be called.
  const auto alive = lifetime();
  auto start = module.init();
  co_await std::move(start);
  if (alive.expired()) co_return;

  // The position by address, always found because `module` came out of `_modules`. It is also the
  // index into the listeners and the counts.
  const auto index = static_cast<std::size_t>(
      std::find_if(_modules.begin(), _modules.end(),
                   [&](const auto& candidate) { return candidate.get() == &module; }) -
      _modules.begin());
  ModuleListeners& listeners = _listeners[index];
  // A start builds a new repository: whatever the old one's listeners were, they go.
  listeners.dialogs.cancel();
  listeners.newMessages.cancel();
  // Without a repository both listeners stay cancelled, and rebuildDialogs() counts the module as
  // empty.
  if (auto* repository = module.dialogsRepository()) {
    // Captures the index and not the repository: replaceDialogsOf() asks the module for its
    // current repository on each change.
    listeners.dialogs =
        repository->dialogs().listen([this, index](const auto&) { replaceDialogsOf(index); });
    listeners.newMessages = repository->addNewMessageCallback(
        [this](const NewMessageData& data) { _newMessageCallbacks.call(data); });
  }
  // Merges in what the new repository already holds and brings this module's count in line with
  // it; the next replaceDialogsOf() computes its offsets from these counts.
  rebuildDialogs();
}

// Goes over the modules twice, first for the counts and the total, then to append the lists in
// module order. Lists of 3, 0 and 2 dialogs give the counts {3, 0, 2} and a merged list of 5.
// Pointers are copied, so the entities stay shared with the modules.
void ChatModulesAggregator::rebuildDialogs() {
  std::size_t count = 0;
  for (std::size_t i = 0; i < _modules.size(); ++i) {
    auto* repository = _modules[i]->dialogsRepository();
    _listedCounts[i] = repository ? repository->dialogs().value()->size() : 0;
    count += _listedCounts[i];
  }
  auto merged = std::make_shared<DialogList>();
  merged->reserve(count);
  for (const auto& module : _modules) {
    if (auto* repository = module->dialogsRepository()) {
      const auto& list = *repository->dialogs().value();
      merged->insert(merged->end(), list.begin(), list.end());
    }
  }
  // Published after the counts are complete, so a module's change set off by a listener finds
  // offsets that fit the list.
  _dialogs.set(std::move(merged));
}

// A module publishes a new list for every change, mostly of the same entities: only the
// entities that differ are copied, and the other modules' parts stay where they are.
void ChatModulesAggregator::replaceDialogsOf(std::size_t module) {
  auto* repository = _modules[module]->dialogsRepository();
  // Stands in for the list of a module without a repository, whose part then shrinks to nothing.
  const DialogList none;
  const DialogList& list = repository ? *repository->dialogs().value() : none;
  // This may have emptied the published list, so until the set() at the end nothing may read
  // `_dialogs` or call out to code that does.
  DialogList merged = takeDialogs();
  // The part begins where the parts of the earlier modules end: with the counts {3, 2, 4}, module
  // 1 begins at 3 and module 2 at 5.
  const auto offset =
      std::accumulate(_listedCounts.begin(), _listedCounts.begin() + module, std::ptrdiff_t{0});
  const auto listed = static_cast<std::ptrdiff_t>(_listedCounts[module]);
  // The overlap is overwritten in place, the rest erased or inserted. With 2 listed and a new list
  // of 4, two are compared and two inserted; with 4 listed and a new list of 1, one is compared
  // and three are erased.
  const auto common = std::min(listed, static_cast<std::ptrdiff_t>(list.size()));
  const auto part = merged.begin() + offset;
  auto source = list.begin();
  for (auto target = part; target != part + common; ++target, ++source) {
    // Compares the pointers, not the dialogs behind them.
    if (*target != *source) *target = *source;
  }
  if (listed > common) {
    merged.erase(part + common, part + listed);
  } else {
    // Equal lengths end up here too, with `source` at the end of the list and nothing to insert.
    merged.insert(part + common, source, list.end());
  }
  // The offset of every later module is a sum over these counts, so they must change together with
  // the list.
  _listedCounts[module] = list.size();
  _dialogs.set(std::make_shared<DialogList>(std::move(merged)));
}

// A use count of 1 means the notifier alone holds the list, so its vector is moved out without
// copying an element. With another holder the vector is copied and that holder's list stays as it
// was. The cast is defined only because the lists set here are created non-const, and the count
// can be relied on only while no other thread copies the pointer.
ChatModulesAggregator::DialogList ChatModulesAggregator::takeDialogs() {
  const DialogListPtr& current = _dialogs.value();
  if (current.use_count() == 1) return std::move(const_cast<DialogList&>(*current));
  return *current;
}

// The restart begins once the sign-out has ended. If the sign-out throws, the module is not
// started again and its listeners stay.
QCoro::Task<> ChatModulesAggregator::logout() {
  Module& telegram = moduleFor(MessengerId::telegram);
  const auto alive = lifetime();
  auto signOut = telegram.logout();
  co_await std::move(signOut);
  if (alive.expired()) co_return;
  auto restart = reInitModule(MessengerId::telegram);
  co_await std::move(restart);
}

// Uses nothing of the aggregator after the wait, hence no lifetime check.
QCoro::Task<> ChatModulesAggregator::checkConnection() {
  std::vector<QCoro::Task<>> checks;
  for (const auto& module : _modules) checks.push_back(module->checkConnection());
  auto all = awaitAll(std::move(checks));
  co_await std::move(all);
}

// A plain function, not a coroutine: the modules' closes are called before it returns, and the
// caller gets the task of awaitAll() directly.
QCoro::Task<> ChatModulesAggregator::onAppWillClose() {
  std::vector<QCoro::Task<>> closes;
  for (const auto& module : _modules) closes.push_back(module->onAppWillClose());
  return awaitAll(std::move(closes));
}

// An exception from one module ends the loop, so the modules after it are not given the token.
QCoro::Task<> ChatModulesAggregator::sendFcmToken(QString token) {
  const auto alive = lifetime();
  // Alive first: the size is the aggregator's, gone when a send ends after it.
  for (std::size_t i = 0; !alive.expired() && i < _modules.size(); ++i) {
    auto send = _modules[i]->sendFcmToken(token);
    co_await std::move(send);
  }
}

void ChatModulesAggregator::dispose() {
  for (const auto& module : _modules) module->dispose();
  _newMessageCallbacks.clear();
  _chatMarkedAsDoneCallbacks.clear();
  _dialogs.dispose();
  // Expires the pointers from lifetime(): suspended coroutines return at their next check instead
  // of using what was just disposed. A coroutine begun after this gets an expired pointer as well.
  _alive.reset();
}

// A failing send throws out of here before the dialog is marked read. The frame shares ownership
// of `dto`, so its dialog id can still be read after the wait.
QCoro::Task<> ChatModulesAggregator::sendMessage(std::shared_ptr<const SendMessageDTO> dto) {
  Module& module = moduleFor(dto->messengerId());
  const auto alive = lifetime();
  if (auto* repository = module.dialogsRepository()) {
    auto send = repository->sendMessage(dto);
    co_await std::move(send);
  }
  if (alive.expired()) co_return;
  fireAndForget(markDialogRead(dto->dialogId, ChatMarkedAsDoneReason::readAutomatically),
                "marking a dialog read after sending");
}

// The callbacks hear of it only after the repository has finished; when markRead() throws, nobody
// is told.
QCoro::Task<> ChatModulesAggregator::markDialogRead(UnifiedObjectId dialogId,
                                                    ChatMarkedAsDoneReason reason) {
  auto* module = getModuleByMessengerId(dialogId.messengerId());
  auto* repository = module ? module->dialogsRepository() : nullptr;
  if (!repository) co_return;
  const auto alive = lifetime();
  auto mark = repository->markRead(dialogId);
  co_await std::move(mark);
  if (alive.expired()) co_return;
  _chatMarkedAsDoneCallbacks.call(dialogId, reason);
}

QCoro::Task<UnifiedObjectId> ChatModulesAggregator::createChat(
    std::optional<QString> title, QString text, std::vector<UnifiedObjectId> participantIds,
    QStringList identifiers) {
  // Read before `participantIds` is moved into the call below. The first participant alone
  // decides: when it is a WhatsApp id, the whole list goes to the WhatsApp module.
  const MessengerId messengerId =
      participantIds.empty() ? MessengerId::imessage : participantIds.front().messengerId();
  Module& module = moduleFor(messengerId);
  auto create = module.createChat(std::move(title), std::move(text), std::move(participantIds),
                                  std::move(identifiers));
  co_return co_await std::move(create);
}

// A messenger without a module makes the identifier invalid instead of raising an error.
QCoro::Task<bool> ChatModulesAggregator::userIdentificatorIsValid(MessengerId messengerId,
                                                                  QString identifier) {
  auto* module = getModuleByMessengerId(messengerId);
  if (!module) co_return false;
  auto check = module->userIdentificatorIsValid(std::move(identifier));
  co_return co_await std::move(check);
}

// The empty query is answered from the merged list, in its order, without asking a module.
// Otherwise the answers are lined up in module order, scored and sorted.
QCoro::Task<ChatModulesAggregator::DialogList> ChatModulesAggregator::searchDialogs(QString query) {
  if (query.isEmpty()) {
    DialogList titled;
    for (const auto& dialog : *_dialogs.value()) {
      if (dialog->primaryInfo() && dialog->primaryInfo()->title()) titled.push_back(dialog);
    }
    co_return std::move(titled);
  }

  std::vector<QCoro::Task<DialogList>> searches;
  for (const auto& module : _modules) {
    if (auto* repository = module->dialogsRepository())
      searches.push_back(repository->searchDialogs(query));
  }
  auto all = awaitAll(std::move(searches));
  // No member is used from here on, so the aggregator's lifetime does not matter after this wait.
  const std::vector<DialogList> answers = co_await std::move(all);

  const QString lowerQuery = query.toLower();
  // The score is computed once per dialog and kept beside it, so the comparisons of the sort need
  // not repeat the work on titles.
  std::vector<std::pair<int, DialogPtr>> scored;
  for (const auto& answer : answers) {
    for (const auto& dialog : answer)
      scored.emplace_back(adjustedSearchScore(*dialog, lowerQuery), dialog);
  }
  // Stable, so equal scores keep module order and, within a module, the order of its answer: 40,
  // 800, 40 becomes 800, 40, 40 with the first 40 still ahead.
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  DialogList result;
  result.reserve(scored.size());
  for (auto& [score, dialog] : scored) result.push_back(std::move(dialog));
  co_return std::move(result);
}

// A dialog in the merged list is returned without waiting. After that, a missing Telegram module
// throws NotFoundError, while a missing repository gives null.
QCoro::Task<ChatModulesAggregator::DialogPtr> ChatModulesAggregator::getDialogById(
    UnifiedObjectId dialogId) {
  if (DialogPtr listed = dialogWithId(*_dialogs.value(), dialogId)) co_return listed;

  Module& telegram = moduleFor(MessengerId::telegram);
  auto* repository = telegram.dialogsRepository();
  if (!repository) co_return DialogPtr();
  auto lookup = repository->getDialogById(std::move(dialogId));
  co_return co_await std::move(lookup);
}

// Gives null without asking a repository when there are no participants or they belong to
// different messengers. The repository answers with an id only; when the merged list, read after
// the wait, does not hold it, the result is null too.
QCoro::Task<ChatModulesAggregator::DialogPtr> ChatModulesAggregator::findDialogWithSameParticipants(
    std::vector<UnifiedObjectId> participantIds) {
  if (participantIds.empty()) co_return DialogPtr();
  const MessengerId messengerId = participantIds.front().messengerId();
  const bool oneMessenger =
      std::all_of(participantIds.begin(), participantIds.end(),
                  [&](const auto& id) { return id.messengerId() == messengerId; });
  if (!oneMessenger) co_return DialogPtr();
  auto* module = getModuleByMessengerId(messengerId);
  auto* repository = module ? module->participantsRepository() : nullptr;
  if (!repository) co_return DialogPtr();

  const auto alive = lifetime();
  auto lookup = repository->findDialogIdWithSameParticipants(std::move(participantIds));
  const std::optional<UnifiedObjectId> dialogId = co_await std::move(lookup);
  if (!dialogId || alive.expired()) co_return DialogPtr();
  co_return dialogWithId(*_dialogs.value(), *dialogId);
}

// Throws where the lookups around it answer with an empty value: NotFoundError without a module,
// StateError without a repository.
std::shared_ptr<ParticipantsListState> ChatModulesAggregator::getParticipantsListState(
    const UnifiedObjectId& dialogId) {
  auto* repository = moduleFor(dialogId.messengerId()).participantsRepository();
  if (!repository) throw StateError("The module has no participants repository");
  return repository->getParticipantsListState(dialogId);
}

// Caches only a participant that was found, and nothing removes an entry again. An empty answer is
// not kept, so the next call asks the repository once more.
QCoro::Task<std::optional<qint64>> ChatModulesAggregator::getParticipantIdForPersonalDialog(
    UnifiedObjectId dialogId) {
  if (const auto cached = getParticipantIdForPersonalDialogCached(dialogId)) co_return cached;
  auto* repository = moduleFor(dialogId.messengerId()).participantsRepository();
  if (!repository) co_return std::nullopt;
  const auto alive = lifetime();
  auto lookup = repository->getParticipantIdForPersonalDialog(dialogId);
  const std::optional<qint64> participantId = co_await std::move(lookup);
  // emplace() leaves an existing entry alone: when two lookups for one dialog overlap, the first
  // to finish stays.
  if (participantId && !alive.expired())
    _personalDialogParticipants.emplace(dialogId, *participantId);
  co_return std::optional<qint64>(participantId);
}

// An empty result says only that no participant has been cached yet, not that the dialog has none.
std::optional<qint64> ChatModulesAggregator::getParticipantIdForPersonalDialogCached(
    const UnifiedObjectId& dialogId) const {
  const auto it = _personalDialogParticipants.find(dialogId);
  return it == _personalDialogParticipants.end() ? std::nullopt : std::optional(it->second);
}

// Asks for one id after the other and leaves out those without a module, a repository or a
// personal dialog. Three ids of which the second has no dialog give two results, so positions do
// not match those of the input.
QCoro::Task<std::vector<UnifiedObjectId>> ChatModulesAggregator::findDialogIdsForParticipant(
    std::vector<UnifiedObjectId> messengerParticipantIds) {
  const QString key = cacheKey(messengerParticipantIds);
  if (const auto it = _participantDialogIds.constFind(key); it != _participantDialogIds.cend())
    co_return std::vector<UnifiedObjectId>(*it);

  const auto alive = lifetime();
  std::vector<UnifiedObjectId> dialogIds;
  for (const auto& participantId : messengerParticipantIds) {
    // The wait of the previous round may have outlived the aggregator, so this comes before the
    // module lookup. What was found so far is returned but not cached.
    if (alive.expired()) co_return std::move(dialogIds);
    auto* module = getModuleByMessengerId(participantId.messengerId());
    auto* repository = module ? module->participantsRepository() : nullptr;
    if (!repository) continue;
    auto lookup = repository->findPersonalDialogForParticipant(participantId);
    if (auto dialogId = co_await std::move(lookup)) dialogIds.push_back(std::move(*dialogId));
  }
  // An empty answer is stored as well, so the next call with the same ids returns it without
  // asking again.
  if (!alive.expired()) _participantDialogIds.insert(key, dialogIds);
  co_return std::move(dialogIds);
}

// No value means no lookup for these ids has been stored; a present but empty vector means one
// ended and found nothing.
std::optional<std::vector<UnifiedObjectId>> ChatModulesAggregator::getCachedDialogIdsForParticipant(
    const std::vector<UnifiedObjectId>& messengerParticipantIds) const {
  const auto it = _participantDialogIds.constFind(cacheKey(messengerParticipantIds));
  return it == _participantDialogIds.cend() ? std::nullopt : std::optional(*it);
}

// The dialog id only picks the module; the repository is asked with the participant's id alone.
QCoro::Task<std::optional<qint64>> ChatModulesAggregator::getParticipantId(
    UnifiedObjectId dialogId, UnifiedObjectId messengerParticipantId) {
  auto* repository = moduleFor(dialogId.messengerId()).participantsRepository();
  if (!repository) co_return std::nullopt;
  auto lookup = repository->getParticipantId(std::move(messengerParticipantId));
  co_return co_await std::move(lookup);
}

std::shared_ptr<ChatModulesAggregator::SendLaterHolder>
ChatModulesAggregator::getSendLaterMessagesForDialog(const UnifiedObjectId& dialogId) {
  auto* repository = moduleFor(dialogId.messengerId()).sendLaterRepository();
  if (!repository) return std::make_shared<SendLaterHolder>();
  // Shared: a page may keep it past its module's log-out, which replaces the repository.
  return repository->sendLaterMessages().share(dialogId);
}

// Without a repository for scheduled messages the task ends normally and nothing is stored;
// changing and deleting behave alike.
QCoro::Task<> ChatModulesAggregator::addSendLaterMessage(CreateSendLaterMessageDto dto) {
  auto* repository = moduleFor(dto.dialogId.messengerId()).sendLaterRepository();
  if (!repository) co_return;
  auto add = repository->addSendLaterMessage(std::move(dto));
  co_await std::move(add);
}

QCoro::Task<> ChatModulesAggregator::changeSendLaterMessage(CreateSendLaterMessageDto dto,
                                                            UnifiedObjectId messageId) {
  auto* repository = moduleFor(dto.dialogId.messengerId()).sendLaterRepository();
  if (!repository) co_return;
  auto change = repository->changeSendLaterMessage(std::move(dto), std::move(messageId));
  co_await std::move(change);
}

QCoro::Task<> ChatModulesAggregator::deleteSendLaterMessage(UnifiedObjectId dialogId,
                                                            UnifiedObjectId messageId) {
  auto* repository = moduleFor(dialogId.messengerId()).sendLaterRepository();
  if (!repository) co_return;
  auto remove = repository->deleteSendLaterMessage(std::move(dialogId), std::move(messageId));
  co_await std::move(remove);
}

// Copies the message, deletes it from the schedule, sends it, and adds it again if the send
// throws. Deleting first keeps it from being sent and still scheduled at once; if the deletion
// throws, nothing is sent.
QCoro::Task<> ChatModulesAggregator::sendLaterMessageNow(UnifiedObjectId dialogId,
                                                         UnifiedObjectId messageId) {
  Module& module = moduleFor(dialogId.messengerId());
  // Checked before the schedule is touched, so a module that cannot send leaves the message
  // scheduled.
  if (!module.dialogsRepository()) throw NotFoundError("Dialog repository not found");
  std::optional<SendLaterMessageEntity> message;
  if (auto* sendLater = module.sendLaterRepository()) {
    if (const auto& scheduled = sendLater->sendLaterMessages().value(dialogId)) {
      const auto it = std::find_if(scheduled->begin(), scheduled->end(),
                                   [&](const auto& entry) { return entry.messageId == messageId; });
      if (it != scheduled->end()) message = *it;  // copied: the list changes once it is deleted
    }
  }
  if (!message) throw NotFoundError("Send later message not found");

  // The module may have built new repositories while we waited: read them again each time.
  const auto alive = lifetime();
  // Not null here: `message` was found in this repository, and there has been no wait since.
  auto remove = module.sendLaterRepository()->deleteSendLaterMessage(dialogId, messageId);
  co_await std::move(remove);
  if (alive.expired() || !module.dialogsRepository()) co_return;

  // C++ does not allow co_await inside a catch handler, so the handler only notes the failure and
  // the rescheduling waits outside it.
  bool sent = true;
  try {
    auto send = module.dialogsRepository()->sendMessage(
        std::make_shared<const SendTextMessageDTO>(dialogId, message->messageText));
    co_await std::move(send);
  } catch (...) {
    sent = false;
  }
  if (sent || alive.expired() || !module.sendLaterRepository()) co_return;
  auto reschedule = module.sendLaterRepository()->addSendLaterMessage(CreateSendLaterMessageDto{
      .dialogId = dialogId,
      .messageText = message->messageText,
      .sendDate = message->sendDate,
      .type = message->type,
      .sendIfNewerThanMessageId = message->sendIfNewerThanMessageId,
  });
  co_await std::move(reschedule);
}

}  // namespace lumra::core
