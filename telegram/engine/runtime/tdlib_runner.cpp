/*
 * Brings the engine from nothing to a chosen current account. Sessions are restored only when no
 * account runs, and the choice follows the database id remembered in the settings, falling back to
 * a new database 0. Other code can run at each suspension, so the environment's generation is
 * taken at the start and checked again after most waits; a check that fails ends the start by
 * throwing.
 */
#include "telegram/engine/runtime/tdlib_runner.h"

#include <QCoroFuture>
#include <QDir>
#include <QtConcurrent>

#include "telegram/engine/accounts/current_account.h"
#include "telegram/engine/accounts/tdlib_parameters.h"
#include "telegram/engine/accounts/tdlib_multi_manager.h"
#include "telegram/engine/l.h"
#include "telegram/engine/receive/tdlib_receive_manager.h"
#include "telegram/engine/runtime/settings.h"
#include "telegram/engine/runtime/stale_client_ids.h"
#include "telegram/engine/runtime/thread_name.h"
#include "telegram/engine/tdlib/td_json_library.h"
#include "telegram/engine/tdlib_core_exception.h"

namespace lumra::telegram {

namespace {
QString databasesRoot() {
  return TdlibParameters::getDatabasesRoot(
      TdlibMultiManager::instance().environment().parameters.supportFolder);
}
}  // namespace

QCoro::Task<> TdlibRunner::fromUIThread() {
  auto& accounts = TdlibMultiManager::instance();
  // Each step checks that the start was not called off meanwhile.
  const auto generation = accounts.environmentGeneration();
  // Accounts still ending (an app sign-out just now) are not to be followed: they go first.
  co_await accounts.disposed();
  accounts.requireEnvironment(generation);
  if (accounts.empty()) {
    L::d("TdlibRunner Loading TDLib...");
    co_await restoreSessions();
  }
  auto& current = CurrentAccount::instance();
  // -1 stands for no current account; with one already chosen, the settings stay untouched.
  if (current.state() != -1) co_return;

  L::d("TdlibRunner Setting up TDLib...");
  auto& settings = Settings::instance();
  const int last = settings.get<int>(V1Settings::lastDatabaseId).value_or(0);
  TdlibUserManager* user = nullptr;
  if (last == -1) {
    L::d("TdlibRunner Loading brand new database: 0");
    user = &accounts.fromDatabaseId(0);
  } else {
    L::d(QString("TdlibRunner Loading last database: %1").arg(last));
    // The exception is carried out of the handler because C++ does not allow `co_await` inside a
    // catch block.
    std::exception_ptr missing;
    try {
      user = &accounts.fromDatabaseId(last);
    } catch (...) {
      missing = std::current_exception();
    }
    if (missing) {
      L::e("TdlibRunner Error while loading DB:", missing);
      // Stored before the clean-up, so the missing id is no longer the remembered one if the start
      // is called off below.
      settings.put(V1Settings::lastDatabaseId, 0);
      L::d("TdlibRunner Cleaning up databases...");
      // The accounts have to end before their folders are deleted. The whole root goes, not just
      // the folder of the missing database.
      co_await accounts.dispose();
      accounts.requireEnvironment(generation);
      // Database 0's start creates the root again with its folder.
      QDir(databasesRoot()).removeRecursively();
      L::d("TdlibRunner Creating DB 0...");
      const int clientId = co_await accounts.create(0);
      user = accounts.fromClientId(clientId);
    }
  }
  L::d(QString("TdlibRunner Client ID: %1 / %2").arg(user->clientId()).arg(user->databaseId()));
  current.setClientId(user->clientId());
  // The database id is what is remembered, as TDLib hands out client ids anew in each process.
  settings.put(V1Settings::lastDatabaseId, user->databaseId());
}

QCoro::Task<> TdlibRunner::restoreSessions() {
  auto& accounts = TdlibMultiManager::instance();
  // A copy, so the values used after the waits below are those this start began with.
  const TdlibEnvironment environment = accounts.environment();
  const auto generation = accounts.environmentGeneration();
  L::d("TdlibRunner Welcome to Lumra v0.0.1!");
  co_await setVerbosityLevel(environment.dylibPath);
  accounts.requireEnvironment(generation);
  // The pipeline must be online before the stale ids are closed, because that step learns of each
  // closing from received objects.
  if (!environment.receive->online()) {
    const bool subscribed = co_await environment.receive->subscribe();
    accounts.requireEnvironment(generation);
    if (!subscribed) throw TdlibCoreException("Failed to start RxWorker", "TdlibRunner");
  }
  const std::vector<int> databaseIds = accounts.restoreDatabaseIds();
  // Has to come before any `create`: it closes the newest client ids, which would otherwise
  // include those of the restored accounts. Two databases mean up to three ids, the sample and the
  // two before it.
  co_await closeStaleClientIds(environment.receive, environment.dylibPath, int(databaseIds.size()));
  accounts.requireEnvironment(generation);
  // With no database yet, database 0's start creates the root with its folder.
  if (databaseIds.empty()) co_await accounts.create(0);
  // One account at a time, each start awaited before the next; an empty list makes this a no-op
  // after database 0 was created above.
  for (const int databaseId : databaseIds) co_await accounts.create(databaseId);
}

QCoro::Task<> TdlibRunner::setVerbosityLevel(QString dylibPath) {
  // Opening the library and the synchronous `execute` run on a pool thread, which keeps the GUI
  // thread free.
  auto quieting = QtConcurrent::run([dylibPath] {
    setCurrentThreadName("TdlibVerbosity");
    TdJsonLibrary::open(dylibPath)->execute(
        R"({"@type":"setLogVerbosityLevel","new_verbosity_level":1})");
  });
  co_await std::move(quieting);
}

}  // namespace lumra::telegram
