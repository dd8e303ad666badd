/*
 * Exercises the HTTP client against a small local server, and the token expiry check and log
 * formatting as plain functions. The server runs in the test's own event loop and plays back a
 * list of answers, where silence is an answer too, which lets the tests provoke time-outs and
 * cancellation. Client calls are coroutines, so each test has to keep the loop turning until the
 * call ends or the awaited state is reached.
 */
#include "core/backend/backend_client.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include "core/auth/jwt_expiry.h"
#include "core/auth/refresh_interceptor.h"
#include "core/backend/request_logger.h"
#include "support/test_support.h"

namespace lumra::testing {
namespace {

using core::BackendClient;
using core::BackendError;

// Base path and address combine by the rules of URL resolution. With a leading slash, "/users"
// replaces the "/v1" of the address; without one, "auth" goes below it, giving "/v1/auth/refresh".
// A blank base path keeps the address's own path, with or without a final slash.
TEST(BackendClientTest, EndpointsResolveTheBasePathAgainstTheBaseAddress) {
  struct Case {
    const char* base;
    const char* basePath;
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080", "/auth", "/google", "http://127.0.0.1:8080/auth/google"},
      {"http://127.0.0.1:8080/v1/", "/users", "/me", "http://127.0.0.1:8080/users/me"},
      {"http://127.0.0.1:8080/v1", "", "/chat-suggestions",
       "http://127.0.0.1:8080/v1/chat-suggestions"},
      {"http://127.0.0.1:8080/v1/", "  ", "/chat-suggestions",
       "http://127.0.0.1:8080/v1/chat-suggestions"},
      {"http://127.0.0.1:8080/v1/", "auth", "/refresh", "http://127.0.0.1:8080/v1/auth/refresh"},
  };
  for (const auto& c : cases) {
    BackendClient client({QUrl(c.base)});
    EXPECT_EQ(client.endpoint(c.basePath, c.path).toString().toStdString(), c.expected)
        << c.base << " + " << c.basePath;
  }
}

// Answers requests from a script, one entry per request; an empty entry never answers.
class ScriptedServer {
 public:
  explicit ScriptedServer(std::vector<QByteArray> answers) : _answers(std::move(answers)) {
    QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] {
      while (QTcpSocket* socket = _server.nextPendingConnection())
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
    });
    // Port 0 lets the system pick a free port, so parallel runs do not collide; url() then reads
    // the port that was really assigned.
    _server.listen(QHostAddress::LocalHost, 0);
  }
  QUrl url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(_server.serverPort()));
  }
  int requests() const { return _requests; }

 private:
  // A request counts as complete at the blank line that ends its headers, which suits requests
  // without a body. Data may arrive in pieces or hold several requests, hence the buffer and the
  // loop. The buffer is shared by all connections, so tests send one request after another.
  void read(QTcpSocket* socket) {
    _buffer += socket->readAll();
    while (_buffer.contains("\r\n\r\n")) {
      _buffer.remove(0, _buffer.indexOf("\r\n\r\n") + 4);
      // The count goes up even when the entry is empty, which lets a test see that a silent
      // request has arrived. Requests beyond the end of the script get the last entry again, so
      // the script needs at least one.
      const QByteArray answer = _answers.at(std::min<size_t>(_requests++, _answers.size() - 1));
      if (answer.isEmpty()) continue;
      // The length of 2 is that of the body "{}"; the two must change together, or the client
      // would wait for more or cut the body short.
      socket->write("HTTP/1.1 " + answer + "\r\nContent-Length: 2\r\n\r\n{}");
    }
  }
  QTcpServer _server;
  std::vector<QByteArray> _answers;
  QByteArray _buffer;
  int _requests = 0;
};

// Status 0 tells a failure without any HTTP response apart from one that the server reported.
TEST(BackendClientTest, ARequestWithoutAnAnswerTimesOut) {
  ScriptedServer server({QByteArray()});
  BackendClient client({server.url(), std::chrono::milliseconds(200)});
  try {
    await(client.getJson(client.endpoint("", "/me")));
    FAIL() << "expected a time-out";
  } catch (const BackendError& error) {
    EXPECT_EQ(error.status(), 0);
    EXPECT_THAT(error.what(), ::testing::HasSubstr("timed out"));
  }
}

TEST(BackendClientTest, ARequestEndsCancelledWhenItsClientGoes) {
  ScriptedServer server({QByteArray()});
  auto client = std::make_unique<BackendClient>(core::BackendClientOptions{server.url()});
  std::optional<std::string> failure;
  // Client and result are parameters rather than captures: a coroutine frame keeps its parameters,
  // whereas captures live in the lambda object and end with it.
  auto run = [](BackendClient& client, std::optional<std::string>& failure) -> QCoro::Task<> {
    try {
      co_await client.getJson(client.endpoint("", "/me"));
    } catch (const BackendError& error) {
      failure = error.what();
    }
  };
  auto request = run(*client, failure);
  // The request must have reached the server before the client is destroyed, so that the
  // cancellation hits a call in flight.
  waitUntil([&] { return server.requests() == 1; });
  client.reset();
  waitUntil([&] { return failure.has_value(); });
  EXPECT_THAT(*failure, ::testing::HasSubstr("was cancelled"));
}

// Gives a token that expires in an hour. The payload uses the URL-safe base64 alphabet without
// padding, as JWT requires, and the expiry is in whole seconds since the epoch.
std::string validJwt() {
  const auto exp = std::chrono::duration_cast<std::chrono::seconds>(
      (std::chrono::system_clock::now() + std::chrono::hours(1)).time_since_epoch());
  const QByteArray payload =
      QByteArray::fromStdString(nlohmann::json{{"exp", exp.count()}}.dump())
          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  return "eyJhbGciOiJIUzI1NiJ9." + payload.toStdString() + ".c2ln";
}

// Takes the pair by value so that the coroutine frame owns it, whatever happens to the caller's
// copy.
QCoro::Task<core::TokenPair> unchanged(core::TokenPair pair) {
  co_return pair;
}

// The first request gets a 401 and its repeat gets silence, so the error has to come from the
// repeat's own 200 ms limit. As the held token is still valid for an hour, the request is repeated
// without a refresh, which leaves the counter at 0.
TEST(BackendClientTest, TheRepeatAfterARefusalHasTheSameTimeOut) {
  ScriptedServer server({"401 Unauthorized", QByteArray()});
  BackendClient client({server.url(), std::chrono::milliseconds(200)});
  auto tokens = std::make_shared<core::TokenHolder>();
  tokens->set({QString::fromStdString(validJwt()), "refresh"});
  int refreshes = 0;
  client.addInterceptor(
      std::make_shared<core::RefreshInterceptor>(tokens, [&refreshes](core::TokenPair pair) {
        ++refreshes;
        return unchanged(std::move(pair));
      }));

  EXPECT_THROW(await(client.getJson(client.endpoint("", "/me")), 3s), BackendError);
  EXPECT_EQ(server.requests(), 2);
  EXPECT_EQ(refreshes, 0);
}

// The same instant is used to build the tokens and to judge them, so a slow run cannot shift the
// result. A missing expiry, one given as text, a payload that is not JSON and a token without
// parts all count as expired.
TEST(JwtExpiryTest, OnlyAReadableFutureExpiryCountsAsValid) {
  const auto now = std::chrono::system_clock::now();
  const auto token = [](const std::string& payload) {
    return QString::fromStdString(
        "eyJhbGciOiJIUzI1NiJ9." +
        QByteArray::fromStdString(payload)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
            .toStdString() +
        ".c2ln");
  };
  const auto at = [&](std::chrono::seconds offset) {
    return std::to_string(
        std::chrono::duration_cast<std::chrono::seconds>((now + offset).time_since_epoch())
            .count());
  };
  EXPECT_FALSE(core::isJwtExpired(token(R"({"exp":)" + at(60s) + "}"), now));
  EXPECT_TRUE(core::isJwtExpired(token(R"({"exp":)" + at(-60s) + "}"), now));
  EXPECT_TRUE(core::isJwtExpired(token(R"({"sub":"x"})"), now));
  EXPECT_TRUE(core::isJwtExpired(token(R"({"exp":")" + at(60s) + "\"}"), now));
  EXPECT_TRUE(core::isJwtExpired(token("not json"), now));
  EXPECT_TRUE(core::isJwtExpired("opaque-token", now));
}

TEST(RequestLoggerTest, LinesAreCompactAndTokenValuesMasked) {
  using core::RequestLogger;
  EXPECT_EQ(RequestLogger::compact("a\n  b\tc"), "a b c");
  // The limit of 90 includes the ellipsis, so 200 letters shrink to 89 and the mark.
  const QString longLine = RequestLogger::compact(QString(200, 'x'));
  EXPECT_EQ(longLine.size(), 90);
  EXPECT_TRUE(longLine.endsWith(QChar(0x2026)));

  // Masking reaches nested objects and arrays and covers both spellings of the keys, while "name"
  // stays readable. Comparing parsed JSON keeps spacing and key order out of the check.
  const auto masked = nlohmann::json::parse(RequestLogger::maskTokens(
      R"({"accessToken":"a","refreshToken":"r","user":{"id_token":"i","name":"n"},"list":[{"access_token":"t"}]})"));
  EXPECT_EQ(
      masked,
      nlohmann::json::parse(
          R"({"accessToken":"***","refreshToken":"***","user":{"id_token":"***","name":"n"},"list":[{"access_token":"***"}]})"));
  EXPECT_EQ(RequestLogger::maskTokens("plain text"), "plain text");
}

}  // namespace
}  // namespace lumra::testing
