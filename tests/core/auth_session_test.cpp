/*
 * Follows a user's session from sign-in to sign-out, with the real session code talking to a fake
 * backend and a scripted browser. The fixture's `signIn()` runs the Google flow, `getMe()` sends a
 * request that needs the session, and `start()` starts the app again on the same store. Tests
 * judge the outcome from several sides: the app's status, the stored session, the requests the
 * backend counted and the log. Backend settings such as token lifetime apply to the tokens it
 * issues from then on, so their place before or after `signIn()` matters.
 */
#include <QUrlQuery>
#include <filesystem>

#include "core/backend/backend_request.h"
#include "session_fixture.h"

namespace lumra::testing {
namespace {

using core::AuthenticationStatus;
using core::BackendError;

class AuthSessionTest : public SessionFixture {};

TEST_F(AuthSessionTest, SignInStoresTheSessionEncryptedAndLogsNoSecrets) {
  signIn();

  EXPECT_EQ(app.auth->authStatus().value(), AuthenticationStatus::authenticated);
  const auto session = app.authLds->getAuthSession();
  ASSERT_TRUE(session);
  EXPECT_TRUE(backend->acceptsAccessToken(session->accessToken.toStdString()));
  const QByteArray file = storeFile();
  ASSERT_FALSE(file.isEmpty());
  // Neither the tokens nor even the name of the entry may be readable in the file.
  EXPECT_FALSE(file.contains(session->accessToken.toUtf8()));
  EXPECT_FALSE(file.contains(session->refreshToken.toUtf8()));
  EXPECT_FALSE(file.contains("auth_session"));
  namespace fs = std::filesystem;
  // Only the owner may read or write the store (mode 0600), whatever the encryption.
  EXPECT_EQ(fs::status(app.storage->filePath().toStdString()).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);

  // The authorisation request carried a state and a PKCE challenge; the exchange proved it.
  const QUrlQuery authorization(opener.openedUrls().value(0));
  EXPECT_EQ(authorization.queryItemValue("state").size(), 43);
  EXPECT_EQ(authorization.queryItemValue("code_challenge_method"), "S256");
  EXPECT_EQ(backend->requestCount("/oauth2/v4/token"), 1);

  EXPECT_EQ(await(getMe())["googleId"], "google-1001");
  ASSERT_FALSE(logLines.isEmpty());
  // The access token has three parts separated by dots, and the third is its signature; 12
  // characters of it are enough to recognise the token.
  const QString signature = session->accessToken.section('.', 2).left(12);
  // Finding the masked pair shows that the response with the tokens was logged, so the absence
  // checks below have something to catch.
  EXPECT_TRUE(logLines.join('\n').contains(R"("accessToken":"***","refreshToken":"***")"));
  for (const auto& line : logLines) {
    // With lines held to 90 characters a long token might not fit on any one of them, so the
    // checks look for short pieces instead of whole tokens.
    EXPECT_LE(line.size(), 90) << line.toStdString();
    EXPECT_FALSE(line.contains(signature)) << line.toStdString();
    EXPECT_FALSE(line.contains(session->refreshToken.mid(8, 12))) << line.toStdString();
    EXPECT_FALSE(line.contains("Bearer")) << line.toStdString();
    EXPECT_FALSE(line.contains("idToken")) << line.toStdString();  // a request body
  }
}

TEST_F(AuthSessionTest, ARestartRestoresTheStoredSession) {
  signIn();
  const auto before = app.authLds->getAuthSession();

  start();

  EXPECT_EQ(app.auth->authStatus().value(), AuthenticationStatus::authenticated);
  // An equal session means the restart reused the stored tokens and did not obtain new ones.
  EXPECT_EQ(app.authLds->getAuthSession(), before);
  EXPECT_EQ(await(getMe())["id"], "user-1");
  EXPECT_EQ(backend->authorizations("/users/me").back(),
            "Bearer " + before->accessToken.toStdString());
}

// The local run's backend on its state file, restarted with the app as `scripts/run` does.
class BackendStateTest : public SessionFixture {
 protected:
  // The base class sets up a backend and app first; `restart()` then replaces that backend with
  // one that keeps its state in a file.
  void SetUp() override {
    SessionFixture::SetUp();
    restart();
  }
  void restart() {
    // The old backend must be gone before the new one is built. Assignment alone would construct
    // the new one first, and both would be using the same state file for a while.
    backend.reset();
    backend = std::make_unique<FakeBackend>(0, stateFile().toStdString());
    start();
  }
  QString stateFile() const { return dir.file("backend-state.json"); }
  // Gives an empty array when the file cannot be opened.
  QByteArray state() const {
    QFile file(stateFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
};

TEST_F(BackendStateTest, ARestartedBackendKnowsTheSessionAndTheUserItIssued) {
  signIn();
  const auto session = app.authLds->getAuthSession();

  restart();

  EXPECT_EQ(await(getMe())["id"], "user-1");
  // Counts begin at zero with each new backend, so this covers only the time since the restart:
  // the access token was accepted as it was, without a refresh.
  EXPECT_EQ(backend->requestCount("/auth/refresh"), 0);
  EXPECT_EQ(backend->authorizations("/users/me"),
            std::vector<std::string>{"Bearer " + session->accessToken.toStdString()});
  // Signing in again finds the same user rather than making a second one.
  signIn();
  EXPECT_EQ(await(getMe())["id"], "user-1");
  namespace fs = std::filesystem;
  EXPECT_EQ(fs::status(stateFile().toStdString()).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(BackendStateTest, ARestartedBackendTakesTheRefreshTokenAndForgetsASignedOutSession) {
  // With a lifetime of zero the access token has expired as soon as it is issued, so after the
  // restart only the refresh token can bring the session back.
  backend->setAccessTokenLifetime(std::chrono::seconds(0));
  signIn();

  restart();

  EXPECT_EQ(await(getMe())["id"], "user-1");
  EXPECT_EQ(backend->requestCount("/auth/refresh"), 1);
  // Reads the file afresh on each call, so the same lambda shows the state before and after the
  // sign-out.
  const auto sessions = [this] { return nlohmann::json::parse(state())["sessions"]; };
  ASSERT_EQ(sessions().size(), 1);
  // The backend must have saved the refresh token that the app holds after the refresh, or the
  // next restart would lose the session.
  EXPECT_EQ(sessions()[0]["refreshToken"], app.authLds->getAuthSession()->refreshToken.toStdString());
  await(app.auth->logout());
  EXPECT_TRUE(sessions().empty());
}

TEST_F(BackendStateTest, AnUnreadableStateFileStopsTheBackendAndIsKept) {
  // The running backend goes first, so that it cannot write its own state over the damaged file.
  backend.reset();
  {
    // The inner scope closes the file, which flushes the text before the next backend reads it.
    QFile file(stateFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // JSON cut off before its closing brace, so it cannot be parsed.
    file.write("{\"secret\": 1");
  }
  try {
    FakeBackend broken(0, stateFile().toStdString());
    FAIL() << "expected the state to be refused";
  } catch (const std::runtime_error& error) {
    EXPECT_THAT(error.what(), ::testing::HasSubstr(stateFile().toStdString()));
  }
  // The content must survive the failed start, not be replaced by an empty state.
  EXPECT_EQ(state(), "{\"secret\": 1");
}

TEST_F(AuthSessionTest, WithoutASessionRequestsCarryBearerNullAndAreNotRepeated) {
  EXPECT_EQ(app.auth->authStatus().value(), AuthenticationStatus::unauthenticated);
  try {
    await(getMe());
    FAIL() << "expected a refusal";
  } catch (const BackendError& error) {
    EXPECT_EQ(error.status(), 401);
  }
  // A request without a session still goes out, with the word null in place of a token. One entry
  // in the list shows that the refusal was final: there was nothing to refresh and no repeat.
  EXPECT_EQ(backend->authorizations("/users/me"), std::vector<std::string>{"Bearer null"});
}

class ConcurrentRefusalTest : public SessionFixture, public ::testing::WithParamInterface<int> {};

TEST_P(ConcurrentRefusalTest, TwoRefusalsShareOneRefreshAndBothAreRepeated) {
  backend->setRefusalStatus(GetParam());
  backend->setAccessTokenLifetime(std::chrono::seconds(0));
  signIn();
  const auto expired = app.authLds->getAuthSession()->accessToken.toStdString();
  // Set after signing in, so the first token stays expired while the one from the refresh is valid
  // and lets the repeated requests through.
  backend->setAccessTokenLifetime(std::chrono::hours(1));

  // Both requests are started before either is awaited, so both go out with the expired token and
  // the second refusal has to join the refresh of the first.
  auto first = getMe();
  auto second = getMe();
  EXPECT_EQ(await(std::move(first))["id"], "user-1");
  EXPECT_EQ(await(std::move(second))["id"], "user-1");

  EXPECT_EQ(backend->requestCount("/auth/refresh"), 1);
  const auto sent = backend->authorizations("/users/me");
  // Two refused requests and two repeats make four. They are counted by token and not compared in
  // order, because the two flows may interleave.
  ASSERT_EQ(sent.size(), 4u);
  const auto renewed = app.authLds->getAuthSession()->accessToken.toStdString();
  EXPECT_NE(renewed, expired);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "Bearer " + expired), 2);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "Bearer " + renewed), 2);
  EXPECT_EQ(app.auth->authStatus().value(), AuthenticationStatus::authenticated);
}

// The backend may refuse with either status, and the app has to treat both as a reason to refresh.
INSTANTIATE_TEST_SUITE_P(Statuses, ConcurrentRefusalTest, ::testing::Values(401, 403));

TEST_F(AuthSessionTest, ARefusedValidTokenIsRepeatedOnceWithoutRefresh) {
  signIn();
  const auto session = app.authLds->getAuthSession();
  // The backend stops accepting the token although its lifetime has not run out. The app sees no
  // expiry, so it repeats the request once with the same token, passes the second refusal to the
  // caller and keeps the session.
  backend->revokeAccessTokens();

  EXPECT_THROW(await(getMe()), BackendError);

  EXPECT_EQ(backend->requestCount("/auth/refresh"), 0);
  EXPECT_EQ(backend->authorizations("/users/me"),
            std::vector<std::string>(2, "Bearer " + session->accessToken.toStdString()));
  EXPECT_EQ(app.auth->authStatus().value(), AuthenticationStatus::authenticated);
}

TEST_F(AuthSessionTest, AFailedRefreshSignsOut) {
  backend->setAccessTokenLifetime(std::chrono::seconds(0));
  signIn();
  backend->failPath("/auth/refresh", 401);

  auto first = getMe();
  auto second = getMe();
  EXPECT_THROW(await(std::move(first)), BackendError);
  EXPECT_THROW(await(std::move(second)), BackendError);

  // Both requests fail on the outcome of a single refresh; the second does not try one of its own.
  EXPECT_EQ(backend->requestCount("/auth/refresh"), 1);
  EXPECT_EQ(app.auth->authStatus().value(), AuthenticationStatus::unauthenticated);
  EXPECT_FALSE(app.authLds->getAuthSession());
  // Starting again shows that the session is gone from the store too, not just from memory.
  start();
  EXPECT_EQ(app.auth->authStatus().value(), AuthenticationStatus::unauthenticated);
}

TEST_F(AuthSessionTest, SignOutEndsTheSessionOnBothSides) {
  signIn();
  analytics->identify("user-1", "Ada", std::nullopt);
  const auto session = app.authLds->getAuthSession();

  await(app.auth->logout());

  EXPECT_EQ(app.auth->authStatus().value(), AuthenticationStatus::unauthenticated);
  EXPECT_FALSE(app.authLds->getAuthSession());
  // The old access token is tried against the backend itself, since clearing it in the app alone
  // would leave it usable.
  EXPECT_FALSE(backend->acceptsAccessToken(session->accessToken.toStdString()));
  // Analytics was reset: what follows no longer belongs to the user.
  analytics->settingsOpenedEvent();
  EXPECT_NE(analyticsUserOf("settings_opened_event"), "user-1");
}

TEST_F(AuthSessionTest, SignOutWhileTheBackendIsDownStillClearsTheSession) {
  signIn();
  analytics->identify("user-1", "Ada", std::nullopt);
  // Destroying the backend means the sign-out request gets no answer, yet `logout()` must finish
  // without throwing.
  backend.reset();

  await(app.auth->logout());

  EXPECT_EQ(app.auth->authStatus().value(), AuthenticationStatus::unauthenticated);
  EXPECT_FALSE(app.authLds->getAuthSession());
  analytics->settingsOpenedEvent();
  // Here the event still belongs to user-1: a sign-out that cannot reach the backend clears the
  // session but does not reset analytics, unlike the one above.
  EXPECT_EQ(analyticsUserOf("settings_opened_event"), "user-1");
  backend = std::make_unique<FakeBackend>();
  start();
  EXPECT_EQ(app.auth->authStatus().value(), AuthenticationStatus::unauthenticated);
}

// What comes back to the loopback address instead of a proper answer to our request.
struct BrowserOutcome {
  const char* name;
  // Builds the address the browser is sent to from the authorisation request, so a case can reuse
  // the real state or replace it.
  std::function<QUrl(const QUrl& authorization)> redirect;
};

class GoogleSignInFailureTest : public SessionFixture,
                                public ::testing::WithParamInterface<BrowserOutcome> {};

TEST_P(GoogleSignInFailureTest, NothingIsStoredAndNoCodeIsExchanged) {
  // Takes the place of the normal consent step: opening the authorisation page leads straight to
  // the redirect of the current case.
  onOpen = [this](const QUrl& authorization) { browser.openUrl(GetParam().redirect(authorization)); };

  EXPECT_ANY_THROW(signIn());

  // The flow must stop before the code exchange, so neither the token endpoint nor the backend's
  // own sign-in sees a request.
  EXPECT_EQ(backend->requestCount("/oauth2/v4/token"), 0);
  EXPECT_EQ(backend->requestCount("/auth/google"), 0);
  EXPECT_EQ(app.auth->authStatus().value(), AuthenticationStatus::unauthenticated);
  EXPECT_FALSE(app.authLds->getAuthSession());
}

// The first two cases carry a code but a wrong or absent state. The last two carry the right
// state, so they can only fail on the reported error or the absent code.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, GoogleSignInFailureTest,
    ::testing::Values(
        BrowserOutcome{"ForgedState",
                       [](const QUrl& a) { return loopback(a, "code=forged&state=forged"); }},
        BrowserOutcome{"NoState", [](const QUrl& a) { return loopback(a, "code=forged"); }},
        BrowserOutcome{
            "Denied",
            [](const QUrl& a) { return loopback(a, "error=access_denied&state=" + stateOf(a)); }},
        BrowserOutcome{"NoCode", [](const QUrl& a) { return loopback(a, "state=" + stateOf(a)); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AuthSessionTest, ARefusedGoogleTokenFailsTheSignIn) {
  backend->failPath("/auth/google", 500);

  EXPECT_THROW(signIn(), BackendError);

  // The code exchange with Google went through, so the failure comes from the later step at the
  // backend, and even then no half-finished session is kept.
  EXPECT_EQ(backend->requestCount("/oauth2/v4/token"), 1);
  EXPECT_EQ(app.auth->authStatus().value(), AuthenticationStatus::unauthenticated);
  EXPECT_FALSE(app.authLds->getAuthSession());
}

}  // namespace
}  // namespace lumra::testing
