#pragma once

#include <QCoroTask>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "core/completer.h"
#include "telegram/engine/accounts/tdlib_environment.h"
#include "telegram/engine/accounts/tdlib_user_manager.h"

namespace lumra::telegram {

// The process-wide registry of the running accounts by TDLib client id; each account knows the
// number of its database (its "db-N" folder under the databases root). GUI thread only.
class TdlibMultiManager {
 public:
  static TdlibMultiManager& instance();

  // What new accounts are started with; set before the first `create`. Setting or withdrawing
  // it (its owner went) calls off the starts made with the one before: they end at their next
  // step, bringing no account up, so that nothing reaches what that owner freed.
  void setEnvironment(TdlibEnvironment environment);
  void withdrawEnvironment() { setEnvironment({}); }
  const TdlibEnvironment& environment() const { return _environment; }
  std::uint64_t environmentGeneration() const { return _generation; }
  // Throws TdlibCoreException once the environment of `generation` was replaced or withdrawn.
  void requireEnvironment(std::uint64_t generation) const;

  TdlibUserManager* fromClientId(int clientId) const;
  // Throws core::NotFoundError when no account of that database runs.
  TdlibUserManager& fromDatabaseId(int databaseId) const;
  // In the order the accounts were registered.
  std::vector<int> clientIds() const;
  bool empty() const { return _accounts.empty(); }

  // Starts the account of database `databaseId` and registers it; returns its client id.
  QCoro::Task<int> create(int databaseId);
  // Ends one account, named by either id, and unregisters it once it has ended.
  QCoro::Task<> destroy(std::optional<int> clientId, std::optional<int> databaseId = {});
  // Ends the account and deletes its database folder. A second call for an account that is
  // being deleted waits for that deletion instead of failing.
  QCoro::Task<> deleteAccount(int clientId);
  bool isDeleting(int clientId) const { return _deleting.contains(clientId); }
  // Ends every account; a failure is logged and the next one follows.
  QCoro::Task<> dispose();
  // Completes once no `dispose` is under way.
  QCoro::Task<> disposed();
  // The database numbers of the "db-N" folders under the databases root, in listing order.
  std::vector<int> restoreDatabaseIds() const;

 private:
  using Accounts = std::vector<std::pair<int, std::unique_ptr<TdlibUserManager>>>;
  Accounts::const_iterator findClient(int clientId) const;
  // The first running account of that database.
  Accounts::const_iterator findDatabase(int databaseId) const;
  QCoro::Task<> end(int clientId);

  TdlibEnvironment _environment;
  std::uint64_t _generation = 0;
  Accounts _accounts;  // by client id, in registration order
  std::set<int> _starting;
  std::map<int, core::Completer<>> _ending;    // by client id
  std::map<int, core::Completer<>> _deleting;  // by client id
  std::vector<core::Completer<>> _disposing;   // one per `dispose` under way
};

}  // namespace lumra::telegram
