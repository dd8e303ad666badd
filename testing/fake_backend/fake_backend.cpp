#include "testing/fake_backend/fake_backend.h"

#include <httplib.h>

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <stdexcept>

#include "testing/loopback_server/loopback_server.h"

namespace lumra::testing {

namespace {

using nlohmann::json;

constexpr auto kJson = "application/json";

void answerJson(httplib::Response& response, int status, const json& body) {
  response.status = status;
  response.set_content(body.dump(), kJson);
}

void answerError(httplib::Response& response, int status, const std::string& error) {
  answerJson(response, status, {{"error", error}});
}

// Parses without exceptions: malformed text gives a discarded value, which is no object, so bad
// JSON and a valid array or number alike end as nullopt.
std::optional<json> jsonObject(const httplib::Request& request) {
  auto body = json::parse(request.body, nullptr, false);
  if (!body.is_object()) return std::nullopt;
  return body;
}

// Checks presence before reading, because `[]` on a const object must not be given a missing key.
// An empty string still counts as text.
bool hasText(const json& object, const char* key) {
  return object.contains(key) && object[key].is_string();
}

// Accepts exactly the five known keys. Object keys are unique, so an equal count with every key
// known means that none is missing: five keys with "text" in place of "messageText" pass the count
// and fail the lookup.
bool isSuggestionMessage(const json& message) {
  static const std::set<std::string> kKeys = {"userId", "userName", "messageText", "messageDate",
                                              "isFromAuthor"};
  if (!message.is_object() || message.size() != kKeys.size()) return false;
  for (const auto& [key, value] : message.items()) {
    if (!kKeys.contains(key)) return false;
    if (key == "isFromAuthor" ? !value.is_boolean() : !value.is_string()) return false;
  }
  // The loop has shown that this is a string; here it must also parse as an ISO date and time.
  return QDateTime::fromString(QString::fromStdString(message["messageDate"]), Qt::ISODateWithMs)
      .isValid();
}

std::string nowIso() {
  return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
}

}  // namespace

FakeBackend::FakeBackend(int port, std::string stateFile)
    : _stateFile(std::move(stateFile)),
      _server(std::make_unique<LoopbackServer>()),
      _suggestions({"Sounds good!", "Let me check and get back to you.", "Thanks!"}) {
  // State and routes are complete before the server starts, so no request meets them half set up.
  // Neither call takes the lock.
  loadState();
  routes();
  _server->start(port);
}

FakeBackend::~FakeBackend() {
  // Wakes requests waiting on held paths, so that their handlers can finish when the server is
  // stopped.
  releasePaths();
  // The handlers use the members below; none may run once they are gone.
  _server->stop();
}

std::string FakeBackend::baseUrl() const {
  return _server->url().toString().toStdString();
}

int FakeBackend::port() const {
  return _server->port();
}

void FakeBackend::routes() {
  auto& server = _server->routes();
  // Runs ahead of routing for each request, so paths without a route are counted too. A held
  // request is counted once it is released, and one answered with a switched-on failure is still
  // recorded.
  server.set_pre_routing_handler(
      [this](const httplib::Request& request, httplib::Response& response) {
        std::unique_lock lock(_mutex);
        // Waiting gives up the mutex, so tests and other requests go on meanwhile. The condition
        // is checked again on each wake-up, so a request whose path is held again keeps waiting.
        _released.wait(lock, [&] { return !_held.contains(request.path); });
        ++_counts[request.path];
        _authorizations[request.path].push_back(request.get_header_value("Authorization"));
        if (auto body = jsonObject(request)) _lastBodies[request.path] = *body;
        if (const auto failure = _failures.find(request.path); failure != _failures.end()) {
          answerError(response, failure->second, "failure switched on");
          return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
      });
  // Wraps a handler so that it holds the mutex from start to end. Handlers and their helpers
  // therefore use the members directly and must not call the public methods that lock;
  // acceptsAccessTokenLocked() exists for them.
  const auto bind =
      [this](void (FakeBackend::*handler)(const httplib::Request&, httplib::Response&)) {
        return [this, handler](const httplib::Request& request, httplib::Response& response) {
          std::lock_guard lock(_mutex);
          (this->*handler)(request, response);
        };
      };
  server.Get("/o/oauth2/v2/auth", bind(&FakeBackend::authorize));
  server.Post("/oauth2/v4/token", bind(&FakeBackend::exchangeCode));
  server.Post("/auth/google", bind(&FakeBackend::signInWithGoogle));
  server.Post("/auth/refresh", bind(&FakeBackend::refresh));
  server.Post("/auth/logout", bind(&FakeBackend::logout));
  server.Get("/users/me", bind(&FakeBackend::me));
  server.Post("/chat-suggestions", bind(&FakeBackend::chatSuggestions));
  // Needs no lock, as it touches no shared state.
  server.Get("/pictures/ada.png", [](const httplib::Request&, httplib::Response& response) {
    // A 16 by 16 blue square.
    static constexpr char kPicture[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x10"
        "\x00\x00\x00\x10\x08\x02\x00\x00\x00\x90\x91\x68\x36\x00\x00\x00\x16\x49\x44\x41"
        "\x54\x78\xda\x63\x88\xee\x7d\x4f\x12\x62\x18\xd5\x30\xaa\x61\xf8\x6a\x00\x00\xd1"
        "\x40\xd7\x10\xf9\xd4\x97\x68\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    // The length is given explicitly because the image contains zero bytes, at which a plain C
    // string would end; the subtraction drops the literal's terminator.
    response.set_content(std::string(kPicture, sizeof kPicture - 1), "image/png");
  });
}

void FakeBackend::authorize(const httplib::Request& request, httplib::Response& response) {
  const std::string redirectUri = request.get_param_value("redirect_uri");
  const std::string clientId = request.get_param_value("client_id");
  if (request.get_param_value("response_type") != "code" || clientId.empty() ||
      redirectUri.rfind("http://127.0.0.1:", 0) != 0 ||
      request.get_param_value("scope") != "openid email profile" ||
      request.get_param_value("code_challenge_method") != "S256" ||
      request.get_param_value("code_challenge").empty()) {
    answerError(response, 400, "invalid_request");
    return;
  }
  httplib::Params params;
  // The state goes back unchanged with a grant and with a denial, so the client can match the
  // answer to its request.
  params.emplace("state", request.get_param_value("state"));
  if (_denyAuthorization) {
    params.emplace("error", "access_denied");
  } else {
    const std::string code = FakeTokens::random("code-");
    // Ties the code to the client, redirect and challenge it was issued for; exchangeCode()
    // compares all three.
    _codes[code] = {clientId, redirectUri, request.get_param_value("code_challenge")};
    params.emplace("code", code);
  }
  response.set_redirect(redirectUri + "?" + httplib::detail::params_to_query_str(params));
}

// Trades a code for Google-style tokens. A request with missing fields is refused before the code
// is looked up and leaves it usable; a complete one uses it up, even with a wrong verifier.
void FakeBackend::exchangeCode(const httplib::Request& request, httplib::Response& response) {
  const auto body = jsonObject(request);
  if (!body || !hasText(*body, "code") || !hasText(*body, "code_verifier") ||
      !hasText(*body, "client_id") || !hasText(*body, "redirect_uri") ||
      body->value("grant_type", "") != "authorization_code") {
    answerError(response, 400, "invalid_request");
    return;
  }
  const auto code = _codes.find((*body)["code"]);
  // Worked out before the erase below, which invalidates the iterator. The verifier's SHA-256 in
  // base64url must equal the challenge sent to authorize(), which shows that both requests come
  // from the same client.
  const bool valid =
      code != _codes.end() && code->second.clientId == (*body)["client_id"] &&
      code->second.redirectUri == (*body)["redirect_uri"] &&
      code->second.codeChallenge == FakeTokens::sha256Base64Url((*body)["code_verifier"]);
  if (code != _codes.end()) _codes.erase(code);  // single use, even when refused
  if (!valid) {
    answerError(response, 400, "invalid_grant");
    return;
  }
  const auto now = std::chrono::system_clock::now();
  json claims = {{"iss", "https://accounts.google.com"},
                 {"aud", (*body)["client_id"]},
                 {"sub", _account.googleId},
                 {"email", _account.email},
                 {"exp", FakeTokens::epochSeconds(now + std::chrono::hours(1))}};
  if (_account.name) claims["name"] = *_account.name;
  // A picture given as a path is made absolute on this server: "/pictures/ada.png" gets the base
  // URL in front. Other values are passed on as they are.
  if (_account.picture)
    claims["picture"] =
        _account.picture->starts_with("/") ? baseUrl() + *_account.picture : *_account.picture;
  const std::string idToken = _tokens.sign(claims);
  // Remembered because access tokens are signed with the same key: the signature alone would not
  // tell an ID token from one of those. The set is not part of the saved state.
  _googleIdTokens.insert(idToken);
  answerJson(response, 200,
             {{"access_token", FakeTokens::random("ya29.")},
              {"id_token", idToken},
              {"expires_in", 3599},
              {"token_type", "Bearer"},
              {"scope", "openid email profile"}});
}

// Opens a session for the account named in the ID token, creating its user at the first sign-in.
// The Google access token only has to be present as a string. A returning user keeps the stored
// profile, even if the claims have changed since.
void FakeBackend::signInWithGoogle(const httplib::Request& request, httplib::Response& response) {
  const auto body = jsonObject(request);
  if (!body || !hasText(*body, "idToken") || !hasText(*body, "accessToken")) {
    answerError(response, 400, "idToken and accessToken are required");
    return;
  }
  const std::string idToken = (*body)["idToken"];
  const auto claims = _tokens.verify(idToken);
  if (!claims || !_googleIdTokens.contains(idToken)) {
    answerError(response, 401, "invalid Google token");
    return;
  }
  const std::string googleId = (*claims)["sub"];
  std::string userId;
  for (const auto& [id, user] : _users)
    if (user["googleId"] == googleId) userId = id;
  if (userId.empty()) {
    // Numbers follow the count of users, and no method here removes one, so they stay unique:
    // after two users comes "user-3".
    userId = "user-" + std::to_string(_users.size() + 1);
    const std::string created = nowIso();
    json user = {{"id", userId},
                 {"googleId", googleId},
                 {"email", (*claims)["email"]},
                 {"createdAt", created},
                 {"updatedAt", created}};
    if (claims->contains("name")) user["name"] = (*claims)["name"];
    // A missing picture is stored as an explicit null, whereas a missing name leaves its key out.
    user["picture"] = claims->contains("picture") ? (*claims)["picture"] : json(nullptr);
    _users[userId] = user;
  }
  // issueSession() also saves the state, which is how a new user reaches the file.
  answerJson(response, 200, issueSession(userId));
}

// Refresh tokens work once: the old session is removed and a new pair issued, so a second use of
// the same token gets a 401. The old access token ends with its session.
void FakeBackend::refresh(const httplib::Request& request, httplib::Response& response) {
  const auto body = jsonObject(request);
  if (!body || !hasText(*body, "refreshToken")) {
    answerError(response, 400, "refreshToken is required");
    return;
  }
  const auto session = _sessions.find((*body)["refreshToken"]);
  if (session == _sessions.end()) {
    answerError(response, 401, "invalid refresh token");
    return;
  }
  // Copied out first, since erasing the session destroys the string.
  const std::string userId = session->second.userId;
  _sessions.erase(session);
  answerJson(response, 200, issueSession(userId));
}

// Ends just the session whose access token was sent; other sessions of the same user go on.
void FakeBackend::logout(const httplib::Request& request, httplib::Response& response) {
  Session* session = authenticate(request, response);
  if (!session) return;
  _sessions.erase(session->refreshToken);
  saveState();
  answerJson(response, 200, json::object());
}

void FakeBackend::me(const httplib::Request& request, httplib::Response& response) {
  if (Session* session = authenticate(request, response))
    answerJson(response, 200, _users.at(session->userId));
}

void FakeBackend::chatSuggestions(const httplib::Request& request, httplib::Response& response) {
  // The token is checked before the body, so a bad token with a bad body gets the refusal status,
  // not a 400.
  if (!authenticate(request, response)) return;
  const auto body = jsonObject(request);
  const bool valid = body && body->size() == 2 && body->contains("messages") &&
                     (*body)["messages"].is_array() &&
                     ((*body)["chatType"] == "personal" || (*body)["chatType"] == "group");
  // The shape is tested first because the scan needs an array. An empty array passes.
  if (!valid ||
      !std::all_of((*body)["messages"].begin(), (*body)["messages"].end(), isSuggestionMessage)) {
    answerError(response, 400, "invalid suggestion request");
    return;
  }
  json suggestions = json::array();
  // The texts are those set beforehand, whatever the messages say.
  for (const auto& text : _suggestions) suggestions.push_back({{"messageText", text}});
  answerJson(response, 200, {{"suggestions", suggestions}});
}

// Finds the session of the request's bearer token. On null the refusal has already been written to
// the response, so a caller just returns. The pointer leads into `_sessions` and is good until
// that entry is erased.
FakeBackend::Session* FakeBackend::authenticate(const httplib::Request& request,
                                                httplib::Response& response) {
  const std::string header = request.get_header_value("Authorization");
  const std::string prefix = "Bearer ";
  if (header.rfind(prefix, 0) == 0) {
    const std::string token = header.substr(prefix.size());
    if (acceptsAccessTokenLocked(token)) {
      for (auto& [refreshToken, session] : _sessions)
        if (session.accessToken == token) return &session;
    }
  }
  answerError(response, _refusalStatus, "access token refused");
  return nullptr;
}

// The caller holds the mutex. A token needs a good signature, an expiry still ahead, a serial that
// is not revoked and a live session. ID tokens carry no serial and so fail here.
bool FakeBackend::acceptsAccessTokenLocked(const std::string& token) const {
  const auto claims = _tokens.verify(token);
  if (!claims || !claims->contains("exp") || !claims->contains("serial")) return false;
  const auto now = FakeTokens::epochSeconds(std::chrono::system_clock::now());
  // A token is already refused in the second it expires, so a lifetime of zero gives tokens that
  // are expired when issued.
  if ((*claims)["exp"].get<std::int64_t>() <= now) return false;
  if ((*claims)["serial"].get<std::int64_t>() < _revokedBefore) return false;
  return std::any_of(_sessions.begin(), _sessions.end(),
                     [&](const auto& entry) { return entry.second.accessToken == token; });
}

// Adds a session beside any others the user has. The rising serial lets revokeAccessTokens() tell
// older tokens from newer ones.
json FakeBackend::issueSession(const std::string& userId) {
  const auto expiry = std::chrono::system_clock::now() + _accessTokenLifetime;
  Session session{
      userId,
      _tokens.sign(
          {{"sub", userId}, {"serial", _nextSerial++}, {"exp", FakeTokens::epochSeconds(expiry)}}),
      FakeTokens::random("refresh-")};
  _sessions[session.refreshToken] = session;
  saveState();
  return {{"accessToken", session.accessToken}, {"refreshToken", session.refreshToken}};
}

// Without a configured path or an existing file the backend starts fresh. A file that cannot be
// read, or lacks a field, throws out of the constructor before the server starts.
void FakeBackend::loadState() {
  QFile file(QString::fromStdString(_stateFile));
  if (_stateFile.empty() || !file.exists()) return;
  try {
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
    const json state = json::parse(file.readAll().toStdString());
    // Restoring the signing key lets access tokens issued before a restart still verify.
    _tokens = FakeTokens(
        QByteArray::fromBase64(QByteArray::fromStdString(state.at("secret").get<std::string>()))
            .toStdString());
    _nextSerial = state.at("nextSerial").get<std::int64_t>();
    for (const auto& [id, user] : state.at("users").items()) _users[id] = user;
    for (const auto& entry : state.at("sessions")) {
      Session session{entry.at("userId"), entry.at("accessToken"), entry.at("refreshToken")};
      _sessions[session.refreshToken] = session;
    }
  } catch (const std::exception& error) {
    throw std::runtime_error("The fake backend cannot read its state in " + _stateFile + ": " +
                             error.what());
  }
}

// Rewrites the whole state. Handlers reach it with the mutex held, so it takes no lock itself.
void FakeBackend::saveState() const {
  if (_stateFile.empty()) return;
  json sessions = json::array();
  for (const auto& [refreshToken, session] : _sessions)
    sessions.push_back({{"userId", session.userId},
                        {"accessToken", session.accessToken},
                        {"refreshToken", refreshToken}});
  const json state = {
      {"secret", QByteArray::fromStdString(_tokens.secret()).toBase64().toStdString()},
      {"nextSerial", _nextSerial},
      {"users", _users},
      {"sessions", sessions}};
  // The file holds live tokens and their signing key: the owner's alone.
  QSaveFile file(QString::fromStdString(_stateFile));
  // Permissions are narrowed before anything is written. QSaveFile writes to a temporary file and
  // replaces the old one at commit, so a failure on the way leaves the previous state in place.
  if (!file.open(QIODevice::WriteOnly) ||
      !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      file.write(QByteArray::fromStdString(state.dump(2))) < 0 || !file.commit())
    throw std::runtime_error("The fake backend cannot write its state to " + _stateFile + ": " +
                             file.errorString().toStdString());
}

// Applies to tokens issued from now on; the expiry of earlier ones is signed into them.
void FakeBackend::setAccessTokenLifetime(std::chrono::seconds lifetime) {
  std::lock_guard lock(_mutex);
  _accessTokenLifetime = lifetime;
}

void FakeBackend::revokeAccessTokens() {
  std::lock_guard lock(_mutex);
  // Refuses each serial handed out so far: if the next is 5, tokens up to 4 stop working and token
  // 5 is accepted. Sessions stay, so a client can still refresh.
  _revokedBefore = _nextSerial;
}

// Used where an access token is refused; a bad refresh or Google token still gets a 401.
void FakeBackend::setRefusalStatus(int status) {
  std::lock_guard lock(_mutex);
  _refusalStatus = status;
}

// Lasts until clearFailures(); a second call for the same path replaces the status.
void FakeBackend::failPath(const std::string& path, int status) {
  std::lock_guard lock(_mutex);
  _failures[path] = status;
}

void FakeBackend::clearFailures() {
  std::lock_guard lock(_mutex);
  _failures.clear();
}

// Holds requests that arrive from now on; one already past the wait is not stopped.
void FakeBackend::holdPath(const std::string& path) {
  std::lock_guard lock(_mutex);
  _held.insert(path);
}

void FakeBackend::releasePaths() {
  {
    std::lock_guard lock(_mutex);
    _held.clear();
  }
  // Notifies after the lock is dropped, so woken threads can take it at once, and wakes all of
  // them because they may wait on different paths.
  _released.notify_all();
}

void FakeBackend::setDenyAuthorization(bool deny) {
  std::lock_guard lock(_mutex);
  _denyAuthorization = deny;
}

// Takes effect at the next code exchange. An account with another Google id becomes a new user
// when it signs in.
void FakeBackend::setAccount(FakeGoogleAccount account) {
  std::lock_guard lock(_mutex);
  _account = std::move(account);
}

void FakeBackend::setSuggestions(std::vector<std::string> suggestions) {
  std::lock_guard lock(_mutex);
  _suggestions = std::move(suggestions);
}

int FakeBackend::requestCount(const std::string& path) const {
  std::lock_guard lock(_mutex);
  const auto it = _counts.find(path);
  return it == _counts.end() ? 0 : it->second;
}

// One entry per counted request, in order of recording; a request without the header adds an empty
// string.
std::vector<std::string> FakeBackend::authorizations(const std::string& path) const {
  std::lock_guard lock(_mutex);
  const auto it = _authorizations.find(path);
  return it == _authorizations.end() ? std::vector<std::string>{} : it->second;
}

std::optional<nlohmann::json> FakeBackend::lastJsonBody(const std::string& path) const {
  std::lock_guard lock(_mutex);
  const auto it = _lastBodies.find(path);
  if (it == _lastBodies.end()) return std::nullopt;
  return it->second;
}

// The locking form for tests; handlers already hold the mutex and use the other one.
bool FakeBackend::acceptsAccessToken(const std::string& token) const {
  std::lock_guard lock(_mutex);
  return acceptsAccessTokenLocked(token);
}

}  // namespace lumra::testing
