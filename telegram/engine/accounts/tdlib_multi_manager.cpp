/*
 * Keeps the running TDLib accounts in the order they started and takes them through start, end and
 * deletion. These are coroutines, so other calls can run while one is suspended. An account is
 * listed once its start has finished and leaves the list when its ending is over, even a failed
 * one. Separate records of what is under way let a second start of a database be refused and a
 * second ending or deletion join the first. A generation counter calls off starts that a new
 * environment overtook.
 */
#include "telegram/engine/accounts/tdlib_multi_manager.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>

#include "core/errors.h"
#include "core/uncaught_errors.h"
#include "telegram/engine/l.h"
#include "telegram/engine/tdlib_core_exception.h"

namespace lumra::telegram {

namespace {
constexpr const char* kSource = "TdlibMultiManager";

TdlibCoreException failure(const std::string& message) {
  return TdlibCoreException(message, kSource);
}
}  // namespace

TdlibMultiManager& TdlibMultiManager::instance() {
  static TdlibMultiManager registry;
  return registry;
}

// The iterator is good until `_accounts` changes, so it must not be kept across a co_await.
TdlibMultiManager::Accounts::const_iterator TdlibMultiManager::findClient(int clientId) const {
  return std::find_if(_accounts.begin(), _accounts.end(),
                      [clientId](const auto& entry) { return entry.first == clientId; });
}

TdlibMultiManager::Accounts::const_iterator TdlibMultiManager::findDatabase(int databaseId) const {
  return std::find_if(_accounts.begin(), _accounts.end(), [databaseId](const auto& entry) {
    return entry.second->databaseId() == databaseId;
  });
}

TdlibUserManager* TdlibMultiManager::fromClientId(int clientId) const {
  const auto found = findClient(clientId);
  return found == _accounts.end() ? nullptr : found->second.get();
}

TdlibUserManager& TdlibMultiManager::fromDatabaseId(int databaseId) const {
  if (const auto found = findDatabase(databaseId); found != _accounts.end()) return *found->second;
  throw core::NotFoundError("No running account of database " + std::to_string(databaseId));
}

std::vector<int> TdlibMultiManager::clientIds() const {
  std::vector<int> ids;
  for (const auto& entry : _accounts) ids.push_back(entry.first);
  return ids;
}

void TdlibMultiManager::setEnvironment(TdlibEnvironment environment) {
  _environment = std::move(environment);
  // Calls off the starts under way: one that began at generation 4 finds 5 when it resumes and
  // ends its account.
  ++_generation;
}

void TdlibMultiManager::requireEnvironment(std::uint64_t generation) const {
  if (generation != _generation) throw failure("The start was called off");
}

QCoro::Task<int> TdlibMultiManager::create(int databaseId) {
  if (databaseId == -1) throw failure("Too many clients");
  // `_starting` covers the time before an account is listed. Without it, two calls for database 0
  // could both pass this check.
  if (findDatabase(databaseId) != _accounts.end() || _starting.contains(databaseId)) {
    throw failure("DB " + std::to_string(databaseId) + " is already running");
  }
  _starting.insert(databaseId);
  const auto generation = _generation;
  std::unique_ptr<TdlibUserManager> user;
  try {
    user = co_await TdlibUserManager::start(databaseId, _environment);
  } catch (...) {
    _starting.erase(databaseId);
    throw;
  }
  _starting.erase(databaseId);
  // Called off meanwhile: the account ends before what it was started with goes.
  if (generation != _generation) {
    // Destroyed directly rather than through `end`, as the account was not listed yet. The
    // generations differ, so the next call throws.
    co_await user->destroy();
    requireEnvironment(generation);
  }
  const int clientId = user->clientId();
  _accounts.emplace_back(clientId, std::move(user));
  co_return clientId;
}

QCoro::Task<> TdlibMultiManager::destroy(std::optional<int> clientId,
                                         std::optional<int> databaseId) {
  if (!clientId && !databaseId) throw failure("destroy: no id was provided");
  if (clientId && !fromClientId(*clientId)) throw failure("No such clientId");
  // With both ids given, the client id decides and the database id is not looked at.
  if (!clientId) {
    const auto found = findDatabase(*databaseId);
    if (found == _accounts.end()) throw failure("No such database");
    clientId = found->first;
  }
  co_await end(*clientId);
}

// Callers pass a client that is listed or already ending. The completer is registered before the
// first suspension, so later callers wait for this ending and get its error too.
QCoro::Task<> TdlibMultiManager::end(int clientId) {
  if (auto ending = _ending.find(clientId); ending != _ending.end()) {
    auto ended = ending->second.wait();
    co_await ended;
    co_return;
  }
  TdlibUserManager* user = fromClientId(clientId);
  core::Completer<> done;
  _ending.emplace(clientId, done);
  std::exception_ptr error;
  try {
    co_await user->destroy();
  } catch (...) {
    error = std::current_exception();
  }
  // Ended or half-ended, the account is gone from the registry.
  _accounts.erase(findClient(clientId));
  // Removed before the completer is settled, so whoever it wakes finds neither the account nor an
  // ending under way.
  _ending.erase(clientId);
  if (error) {
    done.fail(error);
    std::rethrow_exception(error);
  }
  done.complete();
}

QCoro::Task<> TdlibMultiManager::deleteAccount(int clientId) {
  if (auto deleting = _deleting.find(clientId); deleting != _deleting.end()) {
    auto deleted = deleting->second.wait();
    co_await deleted;
    co_return;
  }
  const TdlibUserManager* user = fromClientId(clientId);
  if (!user) throw failure("No such clientId");
  // Copied now, because the user object is gone once `end` has returned.
  const QString folder = user->parameters().databaseDirectory;
  core::Completer<> done;
  _deleting.emplace(clientId, done);
  std::exception_ptr error;
  try {
    // Joins an ending that is already under way, so the folder is not deleted before it is over.
    co_await end(clientId);
  } catch (...) {
    error = std::current_exception();
  }
  // After a failed ending the folder stays, and the caller gets the ending's error.
  if (!error && !QDir(folder).removeRecursively()) {
    error = std::make_exception_ptr(failure("Cannot delete " + folder.toStdString()));
  }
  _deleting.erase(clientId);
  if (error) {
    done.fail(error);
    std::rethrow_exception(error);
  }
  done.complete();
}

QCoro::Task<> TdlibMultiManager::dispose() {
  core::Completer<> done;
  _disposing.push_back(done);
  // The ids are a copy, so the accounts that `end` removes do not disturb the loop.
  for (const int clientId : clientIds()) {
    // Another path may have deleted it while an earlier one ended.
    if (!fromClientId(clientId)) continue;
    try {
      co_await end(clientId);
    } catch (...) {
      L::d(QString("TdlibMultiManager Failed to close client %1: %2")
               .arg(clientId)
               .arg(QString::fromStdString(core::describeError(std::current_exception()))));
    }
  }
  std::erase(_disposing, done);
  done.complete();
}

QCoro::Task<> TdlibMultiManager::disposed() {
  // Looked at again after each wait, as another disposal may have begun meanwhile.
  while (!_disposing.empty()) {
    auto ended = _disposing.front().wait();
    co_await ended;
  }
}

// Names are sorted as text, so "db-10" comes before "db-2" and the result is 10, 2.
std::vector<int> TdlibMultiManager::restoreDatabaseIds() const {
  const QString root = TdlibParameters::getDatabasesRoot(_environment.parameters.supportFolder);
  if (!QDir(root).exists()) {
    L::d("TdlibMultiManager " + root + " doesn't exist");
    return {};
  }
  static const QRegularExpression decimal(QStringLiteral("^[0-9]+$"));
  std::vector<int> ids;
  QStringList restored;
  for (const QString& name :
       QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
    if (!name.startsWith(QLatin1String("db-"))) {
      L::d("TdlibMultiManager Not a database " + name);
      continue;
    }
    const QString number = name.mid(3);
    bool ok = false;
    const int id = number.toInt(&ok);
    // Both tests are needed: toInt accepts a sign, so "db--1" would give -1, while the pattern
    // accepts numbers too large for an int, such as "db-9999999999". One such name ends the whole
    // restore.
    if (!decimal.match(number).hasMatch() || !ok) {
      throw core::FormatError("Not a database number: " + name.toStdString());
    }
    ids.push_back(id);
    restored << number;
  }
  L::d(ids.empty() ? QStringLiteral("TdlibMultiManager No databases restored")
                   : "TdlibMultiManager Restored databases " + restored.join(", "));
  return ids;
}

}  // namespace lumra::telegram
