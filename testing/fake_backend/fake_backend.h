#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "testing/fake_backend/fake_tokens.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace lumra::testing {

class LoopbackServer;

// The Google account that the fake authorisation page signs in.
struct FakeGoogleAccount {
  std::string googleId = "google-1001";
  std::string email = "ada@example.com";
  std::optional<std::string> name = "Ada Lovelace";
  // A path ("/...") is served by the backend itself: its address becomes the picture's.
  std::optional<std::string> picture = "/pictures/ada.png";
};

// The app's backend ("/auth", "/users", "/chat-suggestions") and Google's OAuth 2.0
// authorisation and token endpoints, served over HTTP on 127.0.0.1 on a port the system
// picks. Access tokens are signed JSON web tokens with a real "exp"; refresh tokens are
// single use. Switches make tokens expire, refuse requests and fail calls.
// With a state file, the users and sessions it issued (and the key that signs the tokens)
// are kept there and taken up again by the next backend on that file.
class FakeBackend {
 public:
  static constexpr std::chrono::seconds kDefaultAccessTokenLifetime{3600};

  // Throws when `stateFile` exists but cannot be read back.
  explicit FakeBackend(int port = 0, std::string stateFile = {});
  ~FakeBackend();
  FakeBackend(const FakeBackend&) = delete;
  FakeBackend& operator=(const FakeBackend&) = delete;

  // "http://127.0.0.1:<port>", serving both the backend and Google's endpoints.
  std::string baseUrl() const;
  int port() const;

  // Access tokens issued from now on live this long; zero or less issues expired ones.
  void setAccessTokenLifetime(std::chrono::seconds lifetime);
  // Every access token issued so far is refused (as if the backend had forgotten it).
  void revokeAccessTokens();
  // The status of a refused access token: 401 (default) or 403.
  void setRefusalStatus(int status);
  // Every request to `path` answers `status` until cleared.
  void failPath(const std::string& path, int status);
  void clearFailures();
  // Requests to `path` wait unanswered until `releasePaths`.
  void holdPath(const std::string& path);
  void releasePaths();
  // The authorisation page answers "access_denied" instead of a code.
  void setDenyAuthorization(bool deny);
  void setAccount(FakeGoogleAccount account);
  void setSuggestions(std::vector<std::string> suggestions);

  int requestCount(const std::string& path) const;
  // The "Authorization" header of each request to `path`, in arrival order.
  std::vector<std::string> authorizations(const std::string& path) const;
  std::optional<nlohmann::json> lastJsonBody(const std::string& path) const;
  // Access tokens the backend currently accepts.
  bool acceptsAccessToken(const std::string& token) const;

 private:
  struct AuthorizationCode {
    std::string clientId;
    std::string redirectUri;
    std::string codeChallenge;
  };
  struct Session {
    std::string userId;
    std::string accessToken;
    std::string refreshToken;
  };

  void routes();
  void authorize(const httplib::Request& request, httplib::Response& response);
  void exchangeCode(const httplib::Request& request, httplib::Response& response);
  void signInWithGoogle(const httplib::Request& request, httplib::Response& response);
  void refresh(const httplib::Request& request, httplib::Response& response);
  void logout(const httplib::Request& request, httplib::Response& response);
  void me(const httplib::Request& request, httplib::Response& response);
  void chatSuggestions(const httplib::Request& request, httplib::Response& response);

  // Under _mutex. The session of a valid bearer token; otherwise answers the refusal.
  Session* authenticate(const httplib::Request& request, httplib::Response& response);
  bool acceptsAccessTokenLocked(const std::string& token) const;
  nlohmann::json issueSession(const std::string& userId);
  // Under _mutex once serving; no-ops without a state file.
  void loadState();
  void saveState() const;

  std::string _stateFile;

  std::unique_ptr<LoopbackServer> _server;
  FakeTokens _tokens;

  mutable std::mutex _mutex;
  std::chrono::seconds _accessTokenLifetime = kDefaultAccessTokenLifetime;
  std::int64_t _revokedBefore = 0;  // access tokens with a lower serial are refused
  std::int64_t _nextSerial = 1;
  int _refusalStatus = 401;
  bool _denyAuthorization = false;
  std::map<std::string, int> _failures;
  std::set<std::string> _held;
  std::condition_variable _released;
  FakeGoogleAccount _account;
  std::vector<std::string> _suggestions;
  std::map<std::string, AuthorizationCode> _codes;
  std::set<std::string> _googleIdTokens;
  std::map<std::string, Session> _sessions;      // by refresh token
  std::map<std::string, nlohmann::json> _users;  // by user id
  std::map<std::string, int> _counts;
  std::map<std::string, std::vector<std::string>> _authorizations;
  std::map<std::string, nlohmann::json> _lastBodies;
};

}  // namespace lumra::testing
