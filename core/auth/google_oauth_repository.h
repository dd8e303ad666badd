#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>

#include "core/auth/auth_session.h"

namespace lumra::platform {
class UrlOpener;
}

namespace lumra::core {

class LoopbackRedirectReceiver;

// Where Google's OAuth 2.0 authorisation and token endpoints live.
struct GoogleOauthEndpoints {
  QUrl authorizationServer;  // serves "/o/oauth2/v2/auth"
  QUrl tokenServer;          // serves "oauth2/v4/token"

  static GoogleOauthEndpoints google();
};

// Google's authorisation-code flow for installed apps: the system browser, a loopback
// redirect, a random `state` checked on return and a PKCE (S256) verifier on the exchange.
class GoogleOauthRepository {
 public:
  static constexpr std::chrono::minutes kAuthorizationTimeout{5};
  static constexpr auto kCancelled = "Google sign-in was cancelled";

  GoogleOauthRepository(QString clientId, platform::UrlOpener& urlOpener,
                        GoogleOauthEndpoints endpoints = GoogleOauthEndpoints::google());

  QCoro::Task<GoogleAuthDto> loginWithGoogle();
  // The sign-ins still waiting for the browser fail with `kCancelled`, and their redirect
  // addresses stop listening, so a late redirect signs nobody in.
  void giveUp();

 private:
  QString _clientId;
  platform::UrlOpener& _urlOpener;
  GoogleOauthEndpoints _endpoints;
  QList<QPointer<LoopbackRedirectReceiver>> _waiting;
};

}  // namespace lumra::core
