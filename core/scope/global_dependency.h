#pragma once

#include <QString>
#include <memory>

#include "core/auth/auth_rds.h"
#include "core/auth/auth_repository.h"
#include "core/auth/auth_secure_lds.h"
#include "core/auth/google_oauth_repository.h"
#include "core/backend/backend_client.h"
#include "core/db/database.h"
#include "core/scope/app_dependency.h"

namespace lumra::core {

// The scope of the backend session and the app database; built once the base scope is ready.
class GlobalDependency final : public AppAsyncDependency {
 public:
  // Where the environment file may send Google's sign-in instead (the local stand-in).
  static constexpr char kGoogleOauthUrlKey[] = "GOOGLE_OAUTH_URL";

  GlobalDependency();
  ~GlobalDependency() override;

  std::unique_ptr<BackendClient> backendClient;

 private:
  // What `authRepository` signs in through; they go after it and before the client.
  std::unique_ptr<AuthRDs> _authRds;
  std::unique_ptr<AuthSecureLDs> _authLds;
  std::unique_ptr<GoogleOauthRepository> _google;

 public:
  std::unique_ptr<AuthRepository> authRepository;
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
