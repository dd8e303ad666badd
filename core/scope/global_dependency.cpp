#include "core/scope/global_dependency.h"

#include "core/db/app_database.h"
#include "core/scope/base_dependency.h"
#include "core/scope/dependency_widget.h"

namespace lumra::core {

GlobalDependency::GlobalDependency() = default;
GlobalDependency::~GlobalDependency() = default;

QCoro::Task<> GlobalDependency::initAsync(QWidget* context) {
  auto& outer = base(context);
  const auto supportDirectory = outer.applicationSupportDirectory;
  apiUrl = outer.environment.require("API_URL");

  dbPath = supportDirectory + "/" + db::kAppDatabaseFileName;
  dbWalPath = dbPath + "-wal";
  appDb = co_await db::openAppDatabase(dbPath.toStdString());
}

void GlobalDependency::dispose() {}

GlobalDependency& global(const QWidget* context) {
  return findScope<GlobalDependency>(context);
}

}  // namespace lumra::core
