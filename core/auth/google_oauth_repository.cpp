/*
 * Runs a browser sign-in and trades its result for Google's tokens. Each attempt opens its own
 * loopback receiver, sends the browser off with that address, a fresh state and a hashed verifier,
 * and waits. The code from the redirect is then posted together with the plain verifier, and the
 * answer yields the ID and access tokens. The list of waiting receivers is how giveUp reaches
 * attempts in progress.
 */
#include "core/auth/google_oauth_repository.h"

#include <sodium.h>

#include <QCryptographicHash>
#include <QUrlQuery>
#include <memory>
#include <utility>

#include "core/auth/loopback_redirect_receiver.h"
#include "core/backend/backend_client.h"
#include "core/json_support.h"
#include "core/utils/delete_later.h"
#include "platform/url_opener/url_opener.h"

namespace lumra::core {

namespace {

// The URL-safe alphabet without padding, which PKCE prescribes for the challenge; it also keeps +,
// / and = out of the query.
constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QString randomUrlSafeText() {
  // 32 bytes are 256 bits, which at 6 bits a character give 43 characters, the shortest verifier
  // PKCE allows. The buffer may start uninitialised because randombytes_buf fills all of it.
  QByteArray bytes(32, Qt::Uninitialized);
  randombytes_buf(bytes.data(), static_cast<size_t>(bytes.size()));
  return QString::fromLatin1(bytes.toBase64(kBase64Url));
}

// Only this hash travels through the browser; Google hashes the verifier sent with the code and
// compares the two.
QString codeChallenge(const QString& verifier) {
  return QString::fromLatin1(
      QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
          .toBase64(kBase64Url));
}

QString text(const nlohmann::json& answer, const char* key) {
  const auto* value = optionalField(answer, key);
  if (!value || !value->is_string())
    throw FormatError(std::string("Google's token answer has no ") + key);
  return value->get<QString>();
}

// Built outside the coroutine: g++ 12 rejects string literals of a braced list in a frame.
nlohmann::json tokenRequest(const QString& clientId, const QString& redirectUri,
                            const QString& code, const QString& verifier) {
  // Each inner pair starts with a string, so nlohmann::json builds an object rather than an array.
  return {{"client_id", clientId},
          {"redirect_uri", redirectUri},
          {"grant_type", "authorization_code"},
          {"code", code},
          {"code_verifier", verifier}};
}

}  // namespace

GoogleOauthEndpoints GoogleOauthEndpoints::google() {
  return {QUrl("https://accounts.google.com"), QUrl("https://www.googleapis.com/")};
}

GoogleOauthRepository::GoogleOauthRepository(QString clientId, platform::UrlOpener& urlOpener,
                                             GoogleOauthEndpoints endpoints)
    : _clientId(std::move(clientId)), _urlOpener(urlOpener), _endpoints(std::move(endpoints)) {}

QCoro::Task<GoogleAuthDto> GoogleOauthRepository::loginWithGoogle() {
  // Deleted from the event loop, so the coroutine's end never frees the receiver inside one of
  // its own socket handlers.
  const LaterPtr<LoopbackRedirectReceiver> receiver(new LoopbackRedirectReceiver);
  // The token request must repeat this exact address, port included, so it is kept for the
  // exchange.
  const QString redirectUri = receiver->redirectUri().toString();
  const QString state = randomUrlSafeText();
  const QString verifier = randomUrlSafeText();

  QUrl authorization = _endpoints.authorizationServer.resolved(QUrl("/o/oauth2/v2/auth"));
  QUrlQuery query;
  query.addQueryItem("response_type", "code");
  query.addQueryItem("client_id", _clientId);
  query.addQueryItem("redirect_uri", redirectUri);
  query.addQueryItem("scope", "openid email profile");
  query.addQueryItem("state", state);
  query.addQueryItem("code_challenge", codeChallenge(verifier));
  query.addQueryItem("code_challenge_method", "S256");
  authorization.setQuery(query);
  // The repository may be gone when the browser comes back; keep what the exchange needs.
  const QString clientId = _clientId;
  // With no leading slash the path is added to the base's directory: a base path of /x/ keeps x,
  // while /x would lose it.
  const QUrl tokenEndpoint = _endpoints.tokenServer.resolved(QUrl("oauth2/v4/token"));
  // Receivers of finished attempts have become null pointers; dropping them keeps the list from
  // growing with every sign-in.
  _waiting.removeIf([](const auto& waiting) { return waiting.isNull(); });
  _waiting.append(receiver.get());
  _urlOpener.openUrl(authorization);

  const auto redirected = co_await receiver->waitForRedirect(kAuthorizationTimeout);
  // None means giveUp ended the wait; a timeout throws from the wait itself.
  if (!redirected) throw Error(kCancelled);
  const QUrlQuery redirect(*redirected);
  // Checked before the error and the code, so an answer that belongs to another attempt is
  // rejected whatever it contains.
  if (redirect.queryItemValue("state", QUrl::FullyDecoded) != state)
    throw Error("Google sign-in answered with an unexpected state");
  if (redirect.hasQueryItem("error"))
    throw Error("Google sign-in was refused: " +
                redirect.queryItemValue("error", QUrl::FullyDecoded).toStdString());
  const QString code = redirect.queryItemValue("code", QUrl::FullyDecoded);
  if (code.isEmpty()) throw Error("Google sign-in returned no code");

  // No interceptor is added to this client, so the backend's bearer header is not put on a request
  // to Google.
  BackendClient plainClient({});
  nlohmann::json exchange = tokenRequest(clientId, redirectUri, code, verifier);
  const auto answer = co_await plainClient.postJson(tokenEndpoint, std::move(exchange));
  co_return GoogleAuthDto{text(answer, "id_token"), text(answer, "access_token")};
}

void GoogleOauthRepository::giveUp() {
  // The list is emptied before the loop, so a sign-in that starts or resumes during a giveUp call
  // can change _waiting without disturbing the iteration.
  for (const auto& waiting : std::exchange(_waiting, {}))
    if (waiting) waiting->giveUp();
}

}  // namespace lumra::core
