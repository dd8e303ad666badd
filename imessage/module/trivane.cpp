/*
 * Gives the module its data from the Messages database and the app's local one, and sends texts by
 * AppleScript. Opening both databases comes first; the accessors throw until then. Reads of
 * Messages run as labelled queries on a database worker, and chats are then completed with a done
 * time and an unread count drawn from both databases. Sends pass one at a time through a queue
 * with a pause between them. Tasks hold a weak reference to the liveness flag and check it after a
 * wait before they use members again.
 */
#include "imessage/module/trivane.h"

#include <QHash>

#include "core/await_all.h"
#include "core/errors.h"
#include "core/fire_and_forget.h"
#include "core/require_alive.h"
#include "imessage/db_queries/chats_queries.h"
#include "imessage/db_queries/messages_queries.h"
#include "imessage/db_queries/participants_queries.h"
#include "imessage/module/apple_script_send.h"
#include "imessage/scripts/imessage_common_scripts.h"
#include "imessage/utils/imessage_utils.h"

namespace lumra::imessage {

namespace {

using core::db::Connection;

constexpr char kOwner[] = "Trivane";

// Labels only name a request in the log; equal parameters give equal labels.
std::string label(const char* prefix, const QString& argument) {
  return prefix + argument.toStdString();
}

std::string label(const char* prefix, std::size_t hash) {
  return prefix + std::to_string(hash);
}

// An absent limit is hashed as -1, which keeps it apart from a page size such as 10. A parameter
// left out of the hash would let requests that differ only in it share a label.
std::size_t hashOf(const ChatsSearchParams& p) {
  return qHashMulti(0, p.chatGuid.value_or(QString()), p.globGuid, p.withParticipants,
                    p.withAttachmentsInLastMessage, p.withArchived, p.withLastMessage, p.offset,
                    p.limit.value_or(-1), p.orderBy, p.orderByLastMessageDate);
}

std::size_t hashOf(const GetMessagesParams& p) {
  return qHashMulti(0, p.chatGuid, p.offset, p.limit, p.newerThanGuid.value_or(QString()),
                    p.olderThanGuid.value_or(QString()), p.order);
}

std::size_t hashOf(const SearchHandlesParams& p) {
  return qHashMulti(0, p.chatGuid, p.limit, p.offset);
}

// The done time of a chat that nothing marks read: every message counts as unread.
QDateTime epochLocalMidnight() {
  return QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
}

// A task that is already answered, for a plain function that must return a task when there is
// nothing left to ask.
QCoro::Task<bool> notFound() {
  co_return false;
}

[[noreturn]] void notOpen(const char* what) {
  throw core::StateError(std::string(what) + " is not open yet");
}

}  // namespace

Trivane::Trivane(TrivaneServices services)
    : _localDbPath(std::move(services.localDbPath)),
      _plugin(std::move(services.plugin)),
      _processes(services.processes),
      _windowFocus(services.windowFocus),
      _clock(services.clock) {}

Trivane::~Trivane() {
  // The flag goes first: whatever resumes from a clock wait completed below must already find
  // Trivane gone and leave its members alone.
  _alive.reset();
  for (auto& wait : _clockWaits) wait.complete(false);
  changeListeners.dispose();
}

QCoro::Task<> Trivane::init() {
  const auto alreadyOpen = [this] {
    if (_imessageDb) throw core::StateError("The Messages database is already open");
  };
  alreadyOpen();
  std::weak_ptr<const bool> alive = _alive;
  auto finding = IMessageUtils::getMessagesDatabaseFile(*_plugin);
  const auto chatDb = co_await std::move(finding);
  core::requireAlive(alive, kOwner);
  // Checked again because another call may have opened the database while this one waited for the
  // file.
  alreadyOpen();

  _imessageDb = std::make_unique<DbWorker>(chatDb.toStdString(), true, false);
  _imessageDb->init();
  _changes = _imessageDb->databaseUpdatedStream().listen(
      [this](const std::monostate&) { changeListeners.notifyListeners(); });

  // Held locally until it has opened, so that the accessors keep throwing "not open yet" during
  // the wait instead of handing out a store that is not ready. The two stores refer to the client,
  // so it is put in its member before they are made.
  auto client = std::make_unique<LocalImessageDbClient>(_localDbPath.toStdString());
  auto opening = client->init();
  co_await std::move(opening);
  core::requireAlive(alive, kOwner);
  _localDbClient = std::move(client);
  _localChatsDS = std::make_unique<LocalChatsDS>(*_localDbClient);
  _temporaryMessagesDS = std::make_unique<TemporaryMessagesDS>(*_localDbClient);

  auto starting = runAppScript(ImessageCommonScripts::start);
  co_await std::move(starting);
  core::requireAlive(alive, kOwner);
  _windowFocus.bringToFront();
  // Comes last: reads of temporary messages wait for this, and so start only once both databases
  // are open and the start script has ended.
  _initialized.complete();
}

// Messages missing or the automation refused must not keep the module from its data, nor a
// confirmation from ending.
QCoro::Task<> Trivane::runAppScript(QString script) {
  try {
    auto running = IMessageUtils::executeAppleScript(_processes, std::move(script));
    // The result is dropped, so a script that ran but exited with an error is ignored too.
    // Exceptions other than a failed process start still reach the caller.
    co_await std::move(running);
  } catch (const platform::ProcessStartError&) {
  }
}

// Throws StateError until the database is open, as do the two accessors below, whose stores open
// later during init.
DbWorker& Trivane::imessageDb() const {
  if (!_imessageDb) notOpen("The Messages database");
  return *_imessageDb;
}

LocalChatsDS& Trivane::localChatsDS() const {
  if (!_localChatsDS) notOpen("The local iMessage database");
  return *_localChatsDS;
}

TemporaryMessagesDS& Trivane::temporaryMessagesDS() const {
  if (!_temporaryMessagesDS) notOpen("The local iMessage database");
  return *_temporaryMessagesDS;
}

QCoro::Task<GetDataResult<ChatModel>> Trivane::getChats(ChatsSearchParams params) {
  auto querying =
      imessageDb().runQuery(label("getChats:", params.chatGuid.value_or(QStringLiteral("null"))) +
                                std::to_string(hashOf(params)),
                            [params, order = _chatsOrder](Connection& db) {
                              // Runs on the worker, so the parameters and the order are captured
                              // as copies and not read from Trivane.
                              return ChatsQueries::getChats(db, params, *order);
                            });
  // Each step below may resume after Trivane went: an answer can be on its way when it does.
  std::weak_ptr<const bool> alive = _alive;
  auto page = co_await std::move(querying);
  core::requireAlive(alive, kOwner);
  std::vector<QCoro::Task<ChatModel>> completing;
  completing.reserve(page.items.size());
  // Each chat costs two more queries of Messages and one local lookup: a page of ten makes twenty
  // queries and ten lookups besides its own.
  for (const auto& chat : page.items) completing.push_back(complete(chat));
  auto completed = core::awaitAll(std::move(completing));
  page.items = co_await std::move(completed);
  co_return page;
}

QCoro::Task<ChatModel> Trivane::complete(ChatModel chat) {
  std::weak_ptr<const bool> alive = _alive;
  // The done time has to be settled first, as the unread count is the number of messages after it.
  auto deciding = doneTime(chat);
  const auto done = co_await std::move(deciding);
  core::requireAlive(alive, kOwner);
  auto counting = imessageDb().runQuery(
      label("getUnreadCount:", chat.guid), [guid = chat.guid, done](Connection& db) {
        return MessagesQueries::getMessagesCountAfterDate(db, guid, done);
      });
  chat.unreadCount = co_await std::move(counting);
  chat.lastDoneMessageTimestamp = done;
  co_return chat;
}

QCoro::Task<QDateTime> Trivane::doneTime(ChatModel chat) {
  const auto lastRead = chat.lastReadMessageTimestamp;
  auto reading = imessageDb().runQuery(label("getLastFromMeMessageTimestamp:", chat.guid),
                                       [guid = chat.guid, lastRead](Connection& db) {
                                         return MessagesQueries::getLastReadMessageTimestamp(
                                             db, guid, lastRead);
                                       });
  std::weak_ptr<const bool> alive = _alive;
  const auto newest = co_await std::move(reading);
  core::requireAlive(alive, kOwner);
  auto looking = localChatsDS().getLocalChatByChatId(chat.guid);
  const auto local = co_await std::move(looking);
  // The later of the two wins: with 10:00 from Messages and 10:05 from the local record the chat
  // is done up to 10:05. Once there is a local record, the chat's own last read time is not
  // compared here; it only went into the query above.
  if (newest && local)
    co_return *newest > local->lastDoneMessageDate ? *newest : local->lastDoneMessageDate;
  if (local) co_return local->lastDoneMessageDate;
  if (!lastRead && !newest) co_return epochLocalMidnight();
  if (lastRead && newest) co_return *lastRead > *newest ? *lastRead : *newest;
  // Exactly one of the two is set here, as both and neither were handled above.
  co_return lastRead ? *lastRead : *newest;
}

QCoro::Task<GetDataResult<MessageModel>> Trivane::getMessages(GetMessagesParams params) {
  auto querying = imessageDb().runQuery(
      label("getMessages:", params.chatGuid) + std::to_string(hashOf(params)),
      [params](Connection& db) { return MessagesQueries::getMessages(db, params); });
  co_return co_await std::move(querying);
}

QCoro::Task<std::vector<TemporaryMessageModel>> Trivane::getTemporaryMessages(QString chatGuid) {
  std::weak_ptr<const bool> alive = _alive;
  // Waits for init to end, where the accessor alone would throw if a chat asked too early.
  auto initialized = _initialized.wait();
  co_await initialized;
  core::requireAlive(alive, kOwner);
  auto reading = temporaryMessagesDS().getTemporaryMessagesByChatGuid(chatGuid);
  auto rows = co_await std::move(reading);
  core::requireAlive(alive, kOwner);
  std::vector<QCoro::Task<TemporaryMessageModel>> loading;
  loading.reserve(rows.size());
  for (auto& row : rows) loading.push_back(withReplyMessage(std::move(row)));
  auto loaded = core::awaitAll(std::move(loading));
  co_return co_await std::move(loaded);
}

QCoro::Task<TemporaryMessageModel> Trivane::withReplyMessage(TemporaryMessageModel message) {
  if (!message.replyMessageGuid) co_return message;
  auto reading = imessageDb().runQuery(label("getMessageByGuid:", *message.replyMessageGuid),
                                       [guid = *message.replyMessageGuid](Connection& db) {
                                         return MessagesQueries::getMessageByGuid(db, guid);
                                       });
  // After this wait only the task's own message is touched, so no check for Trivane is needed.
  message.replyMessage = co_await std::move(reading);
  co_return message;
}

QCoro::Task<> Trivane::addTemporaryMessage(TemporaryMessageModel message) {
  return temporaryMessagesDS().addTemporaryMessage(std::move(message));
}

QCoro::Task<> Trivane::changeTemporaryMessageStatus(core::TemporaryObjectId id) {
  return temporaryMessagesDS().updateTemporaryMessageStatus(std::move(id));
}

QCoro::Task<> Trivane::deleteTemporaryMessage(core::TemporaryObjectId id) {
  return temporaryMessagesDS().deleteTemporaryMessage(std::move(id));
}

QCoro::Task<> Trivane::markDone(QString chatGuid) {
  // Recorded in the local database only. The next getChats takes this time into account as the
  // done time, so that only messages after it count as unread.
  return localChatsDS().updateLocalChat({std::move(chatGuid), QDateTime::currentDateTime()});
}

QCoro::Task<GetDataResult<HandleModel>> Trivane::getParticipants(SearchHandlesParams params) {
  std::weak_ptr<const bool> alive = _alive;
  auto finding = getChatRowIdByGuid(params.chatGuid);
  const auto chatId = co_await std::move(finding);
  core::requireAlive(alive, kOwner);
  // Participants are queried by row id, so the guid is resolved first. A chat that is not in the
  // database gives an empty page, not an error.
  if (!chatId) co_return GetDataResult<HandleModel>{};
  auto querying = imessageDb().runQuery(
      label("getParticipants:", hashOf(params)), [params, id = *chatId](Connection& db) {
        return ParticipantsQueries::getParticipants(db, id, params.limit, params.offset);
      });
  co_return co_await std::move(querying);
}

QCoro::Task<std::optional<HandleModel>> Trivane::getHandleById(QString address) {
  return imessageDb().runQuery(label("getHandleById:", address), [address](Connection& db) {
    return ParticipantsQueries::getHandleById(db, address);
  });
}

QCoro::Task<std::optional<QString>> Trivane::getChatGuidWithExactHandleIds(QStringList addresses) {
  return imessageDb().runQuery(
      label("getChatGuidWithExactHandleIds:", qHash(addresses)), [addresses](Connection& db) {
        return ParticipantsQueries::getChatGuidWithExactHandleIds(db, addresses);
      });
}

QCoro::Task<std::optional<std::int64_t>> Trivane::getChatRowIdByGuid(QString chatGuid) {
  return imessageDb().runQuery(label("getChatRowIdByGuid:", chatGuid), [chatGuid](Connection& db) {
    return ChatsQueries::getChatRowIdByGuid(db, chatGuid);
  });
}

QCoro::Task<bool> Trivane::requestMessagesDbPathAccess() {
  try {
    auto asking = _plugin->getMessagesDbPath();
    // The path itself is not kept: getting one means access, and an exception means none.
    co_await std::move(asking);
    co_return true;
  } catch (const std::exception&) {
    co_return false;
  }
}

QCoro::Task<bool> Trivane::hasMessagesDbPathAccess() {
  try {
    auto asking = _plugin->hasMessagesDbPathAccess();
    co_return co_await std::move(asking);
  } catch (const std::exception&) {
    co_return false;
  }
}

QCoro::Task<bool> Trivane::hasAccessibilityPermission() {
  try {
    // Not a passive check: it runs the same start script as init and reads the answer from the
    // exit code. A process that cannot start counts as no permission.
    auto running = IMessageUtils::executeAppleScript(_processes, ImessageCommonScripts::start);
    co_return (co_await std::move(running)).exitCode == 0;
  } catch (const platform::ProcessStartError&) {
    co_return false;
  }
}

QCoro::Task<> Trivane::sendMessage(QString chatGuid, QString text) {
  core::Completer<> outcome;
  // The send runs as a task of its own that shares the outcome with this one, so it can go on to
  // set the next pause and release the queue after the caller has been answered.
  core::fireAndForget(queuedSend(std::move(chatGuid), std::move(text), outcome),
                      "Trivane.sendMessage");
  auto sent = outcome.wait();
  co_await sent;
}

// The caller hears the outcome at once; the pause falls on the next send, so that nothing is left
// waiting once the last send is done.
QCoro::Task<> Trivane::queuedSend(QString chatGuid, QString text, core::Completer<> outcome) {
  std::weak_ptr<const bool> alive = _alive;
  const auto gone = [&outcome] {
    outcome.fail(std::make_exception_ptr(core::StateError("Trivane was destroyed")));
  };
  auto turn = _sendQueue.acquire();
  // Held until this task ends, by any path, so the next text starts only after this one is
  // finished. Texts still queued when Trivane goes are not sent; their callers get an error.
  auto held = co_await std::move(turn);
  if (alive.expired()) {
    gone();
    co_return;
  }
  // Rounded up so that the wait does not end early: 300.2 ms left becomes 301. When the time has
  // already passed, the count is zero or less and the send starts at once.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(_nextSendFrom - _clock.now());
  if (left.count() > 0) {
    auto pausing = pause(left);
    co_await std::move(pausing);
    if (alive.expired()) {
      gone();
      co_return;
    }
  }
  // Taken after the pause and right before sending, so that the search for this text does not
  // reach back to an equal one sent earlier.
  const auto start = now();
  // Trivane may go while the send runs: the check then finds nothing.
  const auto alreadySent = [this, alive, chatGuid, text, start]() -> QCoro::Task<bool> {
    if (alive.expired()) return notFound();
    // No thread is given, so the search is not limited to one.
    return findSentMessage(chatGuid, text, std::nullopt, start);
  };
  std::exception_ptr failure;
  try {
    auto sending = sendWithAppleScript(_processes, chatGuid, text, alreadySent);
    co_await std::move(sending);
  } catch (...) {
    // Kept instead of reported at once, because the next send's start must be set first, after a
    // failed send as well as a good one.
    failure = std::current_exception();
  }
  // Before the caller hears: it may let Trivane go.
  if (!alive.expired()) _nextSendFrom = _clock.now() + kPauseAfterSend;
  if (failure) {
    outcome.fail(failure);
  } else {
    outcome.complete();
  }
}

}  // namespace lumra::imessage
