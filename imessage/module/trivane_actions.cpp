// Trivane's actions through the plug-in and AppleScript, each confirmed in `chat.db`.

#include "core/clock_waits.h"
#include "core/errors.h"
#include "core/fire_and_forget.h"
#include "core/require_alive.h"
#include "imessage/db_queries/chats_queries.h"
#include "imessage/db_queries/messages_queries.h"
#include "imessage/module/sent_message_lookup.h"
#include "imessage/module/trivane.h"
#include "imessage/module/unconfirmed_send_error.h"
#include "imessage/scripts/imessage_common_scripts.h"
#include "imessage/utils/imessage_utils.h"

namespace lumra::imessage {

namespace {

using core::db::Connection;

constexpr char kActionsOwner[] = "Trivane";
// A one-to-one chat is tried on these services in turn.
constexpr const char* kServices[] = {"iMessage", "SMS", "RCS"};

// The text is stored as UTF-8, the encoding in which `startChat` reads error texts back.
core::Error failure(const QString& text) {
  return core::Error(text.toStdString());
}

}  // namespace

// State shared by the two sides of one confirmation: `runPeriods`, which owns it and keeps the
// time, and the change listener, which holds it only weakly.
struct Trivane::Confirmation {
  // Run again after every change and after every forced save, possibly while an earlier run is
  // still waiting for its query, so it has to bear repetition.
  Check check;
  core::Completer<> done;
  // The period running now; a passing check ends it early.
  core::Completer<bool> period;
  core::Subscription listener;
};

// The wall clock, as the Messages app dates its rows by it.
QDateTime Trivane::now() const {
  return QDateTime::currentDateTime();
}

// Starts the wait and returns without blocking, so a caller can begin listening, then act, then
// await the result. Nothing here ties the wait to the caller: if the caller's action throws,
// `runPeriods` goes on until a check passes or the periods run out.
core::Completer<> Trivane::waitForMessage(Check check, int periods) {
  auto confirmation = std::make_shared<Confirmation>();
  confirmation->check = std::move(check);
  // The listener is stored inside the confirmation, so a strong pointer captured in it would form
  // a cycle that keeps both alive.
  std::weak_ptr<Confirmation> weak = confirmation;
  // The check runs only after changes, never at the start.
  confirmation->listener = changeListeners.addListener([weak] {
    if (auto held = weak.lock())
      core::fireAndForget(runCheck(std::move(held)), "checking a Messages action");
  });
  core::fireAndForget(runPeriods(confirmation, periods), "waiting for a Messages action");
  return confirmation->done;
}

QCoro::Task<bool> Trivane::waitOnClock(core::Completer<bool> early,
                                       std::chrono::milliseconds duration) {
  // Each new wait first drops the completed ones, so the list does not keep them.
  std::erase_if(_clockWaits, [](const auto& each) { return each.isCompleted(); });
  // The list holds a copy of the same completer that is waited on; completing it from there ends
  // the wait. For `pause`, which passes a fresh completer, that is the one way to end before the
  // deadline.
  _clockWaits.push_back(early);
  return core::waitWithDeadline(std::move(early), _clock, duration, false);
}

// A false answer changes nothing, so the next change or forced save asks again. On true the
// listener goes first, so that later changes start no more checks, and then the waiter and the
// running period are released.
QCoro::Task<> Trivane::runCheck(std::shared_ptr<Confirmation> confirmation) {
  auto asking = confirmation->check();
  if (!co_await std::move(asking)) co_return;
  confirmation->listener.cancel();
  confirmation->done.complete();
  confirmation->period.complete(true);
}

// Each turn waits up to one period for the listener's check to pass, then forces a save and checks
// once itself. With 3 periods and no match, failure comes after at least 3 × (2000 + 200) = 6600
// ms plus the scripts' run time; a match 1200 ms into the first period ends it with no save
// forced.
QCoro::Task<> Trivane::runPeriods(std::shared_ptr<Confirmation> confirmation, int periods) {
  std::weak_ptr<const bool> alive = _alive;
  for (int i = 0; i < periods && !alive.expired(); ++i) {
    // A change may have passed the check while the save of the turn before was still running.
    if (confirmation->done.isCompleted()) co_return;
    // A completer serves one outcome, so each period needs its own.
    confirmation->period = core::Completer<bool>();
    auto waiting = waitOnClock(confirmation->period, kConfirmationPeriod);
    if (co_await std::move(waiting) || confirmation->done.isCompleted()) co_return;
    // Leaving by `break` rather than `co_return` still reaches the failure below, so whoever
    // awaits `done` gets an outcome when Trivane goes.
    if (alive.expired()) break;
    auto saving = forceImessageSave();
    co_await std::move(saving);
    if (alive.expired()) break;
    // Forcing the save showed Messages, which may have taken the focus from the app.
    _windowFocus.bringToFront();
    // The watcher reports no change that lands within its threshold of the one before, as
    // when its first look fell inside a save: the save just forced is checked in any case.
    try {
      // A check that throws counts as not found, and the remaining periods still run.
      auto checking = runCheck(confirmation);
      co_await std::move(checking);
    } catch (const std::exception&) {
    }
  }
  confirmation->listener.cancel();
  // Also reached when the check after the last save has just passed; `done` is completed by then,
  // and the code counts on that first outcome standing.
  confirmation->done.fail(
      std::make_exception_ptr(core::TimeoutError("Timeout waiting for message")));
}

// Ends quietly when Trivane goes meanwhile: the confirmation it serves ends with it.
QCoro::Task<> Trivane::forceImessageSave() {
  // Held in the coroutine's own frame, so it can still be asked after Trivane is gone. No member
  // may be touched after a `co_await` before this has been looked at.
  std::weak_ptr<const bool> alive = _alive;
  auto showing = runAppScript(ImessageCommonScripts::reopen);
  co_await std::move(showing);
  if (alive.expired()) co_return;
  auto pausing = pause(kSavePause);
  // The answer is false both when the time is up and when Trivane goes, so the test below tells
  // the two apart.
  co_await std::move(pausing);
  if (alive.expired()) co_return;
  auto hiding = runAppScript(ImessageCommonScripts::close);
  co_await std::move(hiding);
}

QCoro::Task<> Trivane::closeMessages() {
  std::weak_ptr<const bool> alive = _alive;
  auto hiding = runAppScript(ImessageCommonScripts::close);
  co_await std::move(hiding);
  core::requireAlive(alive, kActionsOwner);
  _windowFocus.bringToFront();
}

QCoro::Task<> Trivane::performReaction(QString messageGuid, MessageReactionType reaction) {
  std::weak_ptr<const bool> alive = _alive;
  // Taken before the plug-in acts, so that the row it causes is dated after it.
  const auto start = now();
  // Both conversions come before the wait starts, so a failing one leaves no confirmation running.
  const auto text = reaction.getImessageEmojiText();
  const int code = reaction.getImessageReactionType();
  // Listening starts before the tapback is placed, because its row may be written while the
  // plug-in call, the pause or the closing still runs. The completer keeps that outcome until it
  // is awaited at the end.
  const auto confirmed = waitForMessage(
      [this, start, code, messageGuid] { return hasReactionOnMessage(start, code, messageGuid); },
      kMessagePeriods);
  auto placing = _plugin->performEmoji(messageGuid, text);
  co_await std::move(placing);
  core::requireAlive(alive, kActionsOwner);
  auto pausing = pause(kPauseAfterReaction);
  co_await std::move(pausing);
  core::requireAlive(alive, kActionsOwner);
  auto closing = closeMessages();
  co_await std::move(closing);
  auto arrival = confirmed.wait();
  co_await arrival;
}

// The plug-in is given the message replied to, while the check looks for the thread; the two guids
// may differ.
QCoro::Task<> Trivane::addReply(QString repliedGuid, QString threadGuid, QString text) {
  std::weak_ptr<const bool> alive = _alive;
  const auto start = now();
  const auto confirmed = waitForMessage(
      [this, threadGuid, start] { return hasReplyOnMessage(threadGuid, start); }, kMessagePeriods);
  auto replying = _plugin->addReply(repliedGuid, text);
  co_await std::move(replying);
  core::requireAlive(alive, kActionsOwner);
  auto closing = closeMessages();
  co_await std::move(closing);
  // Only the wait for the row is translated. Errors of the plug-in call or of closing Messages
  // pass through unchanged, so they stay distinct from an unconfirmed send.
  try {
    auto arrival = confirmed.wait();
    co_await arrival;
  } catch (const core::TimeoutError&) {
    // The plug-in answers alike whether it pressed Return or found nothing to press it in.
    throw UnconfirmedSendError();
  }
}

QCoro::Task<QString> Trivane::startChat(QStringList addresses, QString text,
                                        QStringList identifiers) {
  // Addresses and converted identifiers are counted together: one of each makes two recipients and
  // takes the group path.
  auto recipients = addresses;
  for (const auto& identifier : identifiers)
    recipients << IMessageUtils::getiMessageAddressFormat(identifier);
  if (recipients.isEmpty()) throw failure(QStringLiteral("No participants specified"));
  if (recipients.size() > 1) {
    auto creating = createGroupChat(recipients, text);
    co_return co_await std::move(creating);
  }
  // Overwritten on every attempt, so when all services fail the error carries the text of the last
  // one, RCS.
  QString lastFailure;
  for (const char* service : kServices) {
    try {
      auto creating = createSingleChat(recipients.first(), QString::fromLatin1(service), text);
      co_return co_await std::move(creating);
    } catch (const core::StateError&) {
      // Not a service's refusal, so it must not lead to the next service. This handler has to
      // stand before the general one, which would otherwise take it.
      throw;
    } catch (const std::exception& error) {
      lastFailure = QString::fromUtf8(error.what());
    }
  }
  throw failure(QStringLiteral("Failed to create chat: ") + lastFailure);
}

QCoro::Task<QString> Trivane::createSingleChat(QString address, QString service, QString text) {
  std::weak_ptr<const bool> alive = _alive;
  platform::ProcessResult started;
  try {
    auto starting = IMessageUtils::executeAppleScript(_processes, ImessageCommonScripts::start);
    started = co_await std::move(starting);
  } catch (const platform::ProcessStartError& error) {
    // A process that could not start is put in the form of one that ran and failed, so the single
    // test below covers both.
    started = {-1, {}, QString::fromUtf8(error.what())};
  }
  core::requireAlive(alive, kActionsOwner);
  if (started.exitCode != 0)
    throw failure(QStringLiteral("Failed to start messages: ") + started.standardError);

  // For example, service "SMS" and address "+15550100" give "SMS;-;+15550100".
  const auto guid = service + QStringLiteral(";-;") + address;
  // Only a refused send lets the next service try: after one that went, that would be a copy.
  auto sending = sendMessage(guid, text);
  co_await std::move(sending);
  core::requireAlive(alive, kActionsOwner);
  // Messages may file the chat under another service's guid, and may have written it already.
  const auto found = std::make_shared<std::optional<QString>>();
  // `waitForMessage` checks only after a change or a forced save, so without this first look a
  // chat already written could wait a whole 2000 ms period and a save to be noticed.
  auto finding = findOneToOneChat(address, found);
  if (co_await std::move(finding)) co_return **found;
  core::requireAlive(alive, kActionsOwner);
  const auto confirmed = waitForMessage(
      [this, address, found] { return findOneToOneChat(address, found); }, kMessagePeriods);
  try {
    auto arrival = confirmed.wait();
    co_await arrival;
  } catch (const core::TimeoutError&) {
    // The text went out: failing here would invite sending it again.
    co_return guid;
  }
  // Safe to dereference because the check passes only once it has stored a guid.
  co_return **found;
}

QCoro::Task<QString> Trivane::createGroupChat(QStringList recipients, QString text) {
  if (recipients.isEmpty()) throw failure(QStringLiteral("No participants specified!"));
  std::weak_ptr<const bool> alive = _alive;
  QStringList buddies;
  for (const auto& recipient : recipients) buddies << IMessageUtils::slugifyAddress(recipient);
  auto sorted = recipients;
  // Sorting makes the key independent of order: recipients {b, a} find the entry left by {a, b}.
  // The text must match exactly.
  sorted.sort();
  const auto compose = std::pair(sorted, text);
  const auto found = std::make_shared<std::optional<QString>>();
  // A compose not confirmed before may have gone out since: composing again would send a copy.
  const auto earlier = _unconfirmedComposes.find(compose);
  // A repeat searches from when the first unconfirmed attempt began: one begun at 10:00 and
  // repeated at 10:05 still looks from 10:00.
  const auto since = earlier == _unconfirmedComposes.end() ? now() : earlier->second;
  if (earlier != _unconfirmedComposes.end()) {
    auto saving = forceImessageSave();
    co_await std::move(saving);
    core::requireAlive(alive, kActionsOwner);
    auto finding = findComposedGroup(recipients.size(), text, since, found);
    const bool composed = co_await std::move(finding);
    core::requireAlive(alive, kActionsOwner);
    if (composed) {
      // Erased by key, since the map may have changed during the awaits above and `earlier` may no
      // longer be valid.
      _unconfirmedComposes.erase(compose);
      co_return **found;
    }
  }
  const auto members = recipients.size();
  const auto confirmed =
      waitForMessage([this, members, text, since,
                      found] { return findComposedGroup(members, text, since, found); },
                     kMessagePeriods);
  // The plug-in's error means that it pressed no Return: nothing went out.
  auto composing = _plugin->composeChat(buddies, text);
  co_await std::move(composing);
  core::requireAlive(alive, kActionsOwner);
  auto pausing = pause(kPauseAfterCompose);
  co_await std::move(pausing);
  core::requireAlive(alive, kActionsOwner);
  auto closing = closeMessages();
  co_await std::move(closing);
  try {
    auto arrival = confirmed.wait();
    co_await arrival;
  } catch (const core::TimeoutError&) {
    core::requireAlive(alive, kActionsOwner);
    // Keeps the first attempt's start, so a later search covers every attempt so far. A plug-in
    // error never gets here: it adds no entry and leaves an older one in place.
    _unconfirmedComposes[compose] = since;
    throw UnconfirmedSendError();
  }
  core::requireAlive(alive, kActionsOwner);
  // Drops the entry of an earlier attempt, if there was one, so that starting the same chat again
  // composes anew.
  _unconfirmedComposes.erase(compose);
  co_return **found;
}

// The arguments are captured by value because the query runs on the database's worker, possibly
// after the caller has ended.
QCoro::Task<bool> Trivane::hasReactionOnMessage(QDateTime start, int code, QString messageGuid) {
  return imessageDb().runQuery("hasReactionOnMessage:" + messageGuid.toStdString(),
                               [start, code, messageGuid](Connection& db) {
                                 return MessagesQueries::hasReactionOnMessage(db, start, code,
                                                                              messageGuid);
                               });
}

QCoro::Task<bool> Trivane::hasReplyOnMessage(QString threadGuid, QDateTime start) {
  return imessageDb().runQuery("hasReplyOnMessage:" + threadGuid.toStdString(),
                               [threadGuid, start](Connection& db) {
                                 return MessagesQueries::hasReplyOnMessage(db, threadGuid, start);
                               });
}

// Writes to `found` on a miss too, leaving it empty. Shared ownership keeps the place valid when a
// check outlasts the method that began it.
QCoro::Task<bool> Trivane::findOneToOneChat(QString address,
                                            std::shared_ptr<std::optional<QString>> found) {
  auto finding = getChatGuidWithExactHandleIds({address});
  *found = co_await std::move(finding);
  co_return found->has_value();
}

QCoro::Task<bool> Trivane::findComposedGroup(qsizetype members, QString text, QDateTime since,
                                             std::shared_ptr<std::optional<QString>> found) {
  auto reading = imessageDb().runQuery("findComposedGroup", [members, text, since](Connection& db) {
    return SentMessageLookup::findComposedGroup(db, members, text, since);
  });
  *found = co_await std::move(reading);
  co_return found->has_value();
}

QCoro::Task<bool> Trivane::findSentMessage(QString chatGuid, QString text,
                                           std::optional<QString> threadGuid, QDateTime since) {
  // Tested before the save, so Messages is not shown and hidden for a lookup that cannot run.
  if (!_imessageDb) co_return false;
  std::weak_ptr<const bool> alive = _alive;
  auto saving = forceImessageSave();
  co_await std::move(saving);
  core::requireAlive(alive, kActionsOwner);
  // One look is enough here, with no confirmation periods: the send lies in the past and the save
  // was just forced.
  auto reading = imessageDb().runQuery("findSentMessage:" + chatGuid.toStdString(),
                                       [chatGuid, text, threadGuid, since](Connection& db) {
                                         return SentMessageLookup::holdsSentMessage(
                                             db, chatGuid, text, threadGuid, since);
                                       });
  co_return co_await std::move(reading);
}

}  // namespace lumra::imessage
