#pragma once

#include <QString>
#include <memory>

#include "core/db/database.h"
#include "core/scope/app_dependency.h"

namespace lumra::core {

// The scope of the backend session and the app database; built once the base scope is ready.
class GlobalDependency final : public AppAsyncDependency {
 public:
  GlobalDependency();
  ~GlobalDependency() override;

  QString apiUrl;
  std::unique_ptr<db::Database> appDb;
  QString dbPath;
  QString dbWalPath;

  void dispose() override;

 protected:
  QCoro::Task<> initAsync(QWidget* context) override;
};

// The nearest global scope above `context`.
GlobalDependency& global(const QWidget* context);

}  // namespace lumra::core
