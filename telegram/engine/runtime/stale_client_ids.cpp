/*
 * Closes leftover TDLib clients from a worker thread while the receive pipeline keeps reading. A
 * listener copies each received object into a mailbox; the worker sends one close at a time and
 * searches that mailbox for its outcome. The mailbox is shared by both sides, and the caller's
 * coroutine resumes once the worker has ended.
 */
#include "telegram/engine/runtime/stale_client_ids.h"

#include <QCoroFuture>
#include <QtConcurrent>
#include <algorithm>
#include <memory>

#include "core/worker.h"
#include "telegram/engine/receive/tdlib_receive_manager.h"
#include "telegram/engine/runtime/thread_name.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/engine/tdlib/td_json_library.h"

namespace lumra::telegram {

namespace {
using nlohmann::json;
using Clock = std::chrono::steady_clock;
// Sent with each close; TDLib repeats `@extra` in its answer, which tells an error about the close
// from other errors.
constexpr int kCloseExtra = 1234;

enum class Outcome { closed, timedOut, failed };

// Passes over everything of `clientId` but its closed state and an error answer to the close.
Outcome waitForClose(core::Mailbox<json>& seen, int clientId, std::chrono::milliseconds timeout) {
  // Fixed once, so a stream of unrelated objects cannot prolong the wait.
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return Outcome::timedOut;
    const auto object = seen.pop(left);
    if (!object || object->value("@client_id", 0) != clientId) continue;
    if (td::typeOf(*object) == "updateAuthorizationState" &&
        td::typeOf(td::objectField(*object, "authorization_state")) == "authorizationStateClosed") {
      return Outcome::closed;
    }
    // An "ok" answer is passed over: it only accepts the request, and the closed state arrives
    // later as an update.
    if (object->value("@extra", 0) == kCloseExtra && td::typeOf(*object) == "error") {
      return Outcome::failed;
    }
  }
}

void closeInWorker(std::shared_ptr<core::Mailbox<json>> seen, QString dylibPath, int databaseCount,
                   std::chrono::milliseconds perIdTimeout) {
  setCurrentThreadName("TdlibStaleIds");
  try {
    const auto library = TdJsonLibrary::open(dylibPath);
    const int sample = library->createClientId();
    const std::string close = json{{"@type", "close"}, {"@extra", kCloseExtra}}.dump();
    // With 3 databases and a sample of 5, ids 2 to 5 are closed, the sample included. With a
    // sample of 2 the lower bound would be -1, so it is raised to 1.
    for (int clientId = std::max(1, sample - databaseCount); clientId <= sample; ++clientId) {
      library->send(clientId, close);
      if (waitForClose(*seen, clientId, perIdTimeout) == Outcome::failed) return;
    }
  } catch (...) {
    // Only the clean-up ends; a worker's lines are not recorded anywhere.
  }
}
}  // namespace

QCoro::Task<> closeStaleClientIds(TdlibReceiveManager* receive, QString dylibPath,
                                  int databaseCount, std::chrono::milliseconds perIdTimeout) {
  auto seen = std::make_shared<core::Mailbox<json>>();
  // Listening starts before the worker does, so the answer to its first close is not missed.
  auto forwarding = receive->listen([seen](const TdObject& object) { seen->push(*object); });
  auto worker =
      QtConcurrent::run(closeInWorker, seen, std::move(dylibPath), databaseCount, perIdTimeout);
  co_await std::move(worker);
  forwarding.cancel();
  seen->close();
}

}  // namespace lumra::telegram
