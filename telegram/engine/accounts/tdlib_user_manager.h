#pragma once

#include <QCoroTask>
#include <memory>
#include <optional>

#include "core/observable.h"
#include "telegram/engine/accounts/tdlib_environment.h"
#include "telegram/engine/accounts/tdlib_parameters.h"
#include "telegram/engine/accounts/tdlib_providers_combine.h"
#include "telegram/engine/accounts/tdlib_services_combine.h"
#include "telegram/engine/client/tdlib_client.h"
#include "telegram/engine/media/file_downloader.h"

namespace lumra::telegram {

// One running Telegram account: its client, parameters, providers and services. GUI thread
// only.
class TdlibUserManager {
 public:
  // Starts the client, fills the parameters, attaches the providers, arms the client's
  // heartbeat, attaches the services and follows the sign-in. A failing step closes the client
  // and fails the start.
  static QCoro::Task<std::unique_ptr<TdlibUserManager>> start(int databaseId,
                                                              TdlibEnvironment environment);
  ~TdlibUserManager();
  TdlibUserManager(const TdlibUserManager&) = delete;
  TdlibUserManager& operator=(const TdlibUserManager&) = delete;

  // Detaches the services and the providers, then closes the client.
  QCoro::Task<> destroy();

  int databaseId() const { return _databaseId; }
  int clientId() const { return _clientId; }
  const TdlibParameters& parameters() const { return _parameters; }
  TdlibProvidersCombine& providers() { return _members->providers; }
  TdlibServicesCombine& services() { return _members->services; }
  // The account's TDLib files, for the views that show them.
  FileDownloader& files() { return _members->files; }

 private:
  // Shared with a running authorised step, which may outlive the account by a little.
  struct Members {
    Members(const TdlibEnvironment& environment, const TdlibParameters& parameters)
        : providers(*environment.videoThumbnails, parameters),
          services(*environment.connectivity) {}
    TdlibProvidersCombine providers;
    TdlibServicesCombine services;
    TdlibFileDownloader files{providers.files};
  };

  explicit TdlibUserManager(int databaseId) : _databaseId(databaseId) {}
  static QCoro::Task<> onAuthorized(std::shared_ptr<Members> members);

  int _databaseId;
  int _clientId = 0;
  TdlibParameters _parameters;
  std::shared_ptr<Members> _members;  // built once the parameters are known
  std::unique_ptr<TdlibClient> _client;
  core::Subscription _authorization;
};

}  // namespace lumra::telegram
