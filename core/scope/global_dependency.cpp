/*
 * Builds the backend client, the sign-in objects and the app database from what the base scope
 * provides. Later steps take objects made by earlier ones, so the order in initAsync is fixed.
 */
#include "core/scope/global_dependency.h"

#include "core/auth/refresh_interceptor.h"
#include "core/backend/request_logger.h"
#include "core/db/app_database.h"
#include "core/scope/base_dependency.h"
#include "core/scope/dependency_widget.h"

namespace lumra::core {

namespace {

// One override URL serves as both endpoints.
GoogleOauthEndpoints googleEndpoints(const EnvFile& environment) {
  const auto local = environment.value(GlobalDependency::kGoogleOauthUrlKey);
  if (!local) return GoogleOauthEndpoints::google();
  return {QUrl(*local), QUrl(*local)};
}

}  // namespace

GlobalDependency::GlobalDependency() = default;
GlobalDependency::~GlobalDependency() = default;

QCoro::Task<> GlobalDependency::initAsync(QWidget* context) {
  auto& outer = base(context);
  // Copied, so the steps after the first co_await do not go back to the outer scope.
  const auto supportDirectory = outer.applicationSupportDirectory;
  // Throws when the key is absent, before any member is built.
  const auto apiUrl = outer.environment.require("API_URL");

  backendClient = std::make_unique<BackendClient>(BackendClientOptions{QUrl(apiUrl)});
  _authRds = std::make_unique<AuthRDs>(*backendClient);
  _authLds = std::make_unique<AuthSecureLDs>(*outer.secureStorage);
  _google = std::make_unique<GoogleOauthRepository>(outer.buildSettings().googleClientId,
                                                    outer.signInUrlOpener(),
                                                    googleEndpoints(outer.environment));
  authRepository =
      std::make_unique<AuthRepository>(*outer.analytics, *_authLds, *_authRds, *_google);
  co_await authRepository->init();

  // The interceptor comes from the repository, which itself needs the client, so it can only be
  // added now; a request sent during init() passes neither interceptor.
  backendClient->addInterceptor(authRepository->refreshInterceptor());
  backendClient->addInterceptor(std::make_shared<RequestLogger>());

  dbPath = supportDirectory + "/" + db::kAppDatabaseFileName;
  dbWalPath = dbPath + "-wal";
  appDb = co_await db::openAppDatabase(dbPath.toStdString());
}

void GlobalDependency::dispose() {
  // Either pointer is null if initAsync threw before reaching it.
  if (backendClient) backendClient->close();
  if (authRepository) authRepository->dispose();
}

GlobalDependency& global(const QWidget* context) {
  return findScope<GlobalDependency>(context);
}

}  // namespace lumra::core
