/*
 * Covers the signed-in user's profile, its JSON forms and the onboarding progress. The repository
 * tests run on a session fixture with a fake backend: signing in or out changes the authentication
 * status, the user repository reacts by fetching or clearing the profile, and the tests wait on
 * its notifier. The JSON tests need no session, and the onboarding tests work on settings files in
 * temporary directories.
 */
#include <QSettings>

#include "core/onboarding/onboarding_repository.h"
#include "core/uncaught_errors.h"
#include "core/user/remote_user_dto.h"
#include "core/user/user_rds.h"
#include "core/user/user_repository.h"
#include "session_fixture.h"

namespace lumra::testing {
namespace {

using core::OnboardingRepository;
using core::OnboardingStep;
using core::UserEntity;

class UserRepositoryTest : public SessionFixture {
 protected:
  // Called by each test itself, so that sign-in can come before or after the repository exists.
  // The repository borrows userRds, which is declared first and therefore destroyed after it.
  void createRepository() {
    userRds = std::make_unique<core::UserRDs>(*app.client);
    users = std::make_unique<core::UserRepository>(*analytics, *app.auth, *userRds);
  }

  std::unique_ptr<core::UserRDs> userRds;
  std::unique_ptr<core::UserRepository> users;
};

TEST_F(UserRepositoryTest, FollowsTheAuthenticationStatus) {
  createRepository();
  // An empty user means "signed out" only once loading has ended, so the wait has to come before
  // the check.
  waitUntil([&] { return !users->userNotifier().isLoading(); });
  EXPECT_EQ(users->user(), std::nullopt);

  signIn();
  waitUntil([&] { return users->user().has_value(); });
  EXPECT_EQ(*users->user(), (UserEntity{.id = "user-1",
                                        .displayName = "Ada Lovelace",
                                        .email = "ada@example.com",
                                        .phoneNumber = std::nullopt,
                                        .photoRemoteUrl = QString::fromStdString(backend->baseUrl()) +
                                                          "/pictures/ada.png",
                                        .photoLocalUrl = std::nullopt}));
  EXPECT_EQ(analyticsUserOf("$identify"), "user-1");

  await(app.auth->logout());
  // There is no wait here: the user must already be cleared when logout completes.
  EXPECT_EQ(users->user(), std::nullopt);
  EXPECT_FALSE(users->userNotifier().isLoading());
}

TEST_F(UserRepositoryTest, AProfileWithoutNameOrPictureShowsAnEmptyName) {
  // The account is set before signing in, so the first profile fetched already lacks both fields.
  // The name then becomes an empty string, while the picture stays nullopt.
  backend->setAccount({.googleId = "g-2",
                       .email = "anon@example.com",
                       .name = std::nullopt,
                       .picture = std::nullopt});
  signIn();
  createRepository();
  waitUntil([&] { return users->user().has_value(); });
  EXPECT_EQ(users->user()->displayName, "");
  EXPECT_EQ(users->user()->photoRemoteUrl, std::nullopt);
}

TEST_F(UserRepositoryTest, AFailedFetchKeepsTheErrorAndTheOldData) {
  signIn();
  createRepository();
  waitUntil([&] { return users->user().has_value(); });
  // The path starts failing only after one fetch has succeeded, so there is old data to keep.
  backend->failPath("/users/me", 500);

  // The failure shows twice, as an exception for the caller and as an error in the notifier, next
  // to the user that was loaded before.
  EXPECT_THROW(await(users->fetchUser()), core::BackendError);
  EXPECT_TRUE(users->userNotifier().error());
  EXPECT_EQ(users->user()->id, "user-1");
}

TEST_F(UserRepositoryTest, AFetchOutlivedBySignOutEndsQuietly) {
  signIn();
  std::vector<std::string> reported;
  // The handler captures a local by reference, so it has to be cleared again before the test
  // returns.
  core::setUncaughtErrorHandler([&](const std::string&, std::exception_ptr error) {
    reported.push_back(core::describeError(error));
  });
  createRepository();  // starts fetching at once
  users.reset();
  // The repository is already gone, but its request must have reached the backend before the
  // client is torn down; otherwise no running fetch would be tested.
  waitUntil([&] { return backend->requestCount("/users/me") == 1; });
  app = {};  // answered or not by now, the fetch ends with its client
  // Lets work that is still queued run while the handler is installed, so a late error would be
  // recorded.
  pumpEvents();
  core::setUncaughtErrorHandler({});
  EXPECT_EQ(reported, std::vector<std::string>{});
}

TEST(RemoteUserDtoTest, RequiredFieldsAndTimesAreChecked) {
  // The email is null and the name is absent, and both are accepted. One time has milliseconds and
  // the other has none, so both spellings must parse.
  const auto valid = nlohmann::json::parse(R"({"id":"u","googleId":"g","email":null,
      "createdAt":"2024-03-01T10:00:00.000Z","updatedAt":"2024-03-02T11:30:00Z"})");
  const auto dto = valid.get<core::RemoteUserDto>();
  EXPECT_EQ(dto.name, std::nullopt);
  EXPECT_EQ(dto.updatedAt, QDateTime(QDate(2024, 3, 2), QTime(11, 30), Qt::UTC));
  EXPECT_EQ(nlohmann::json(dto).get<core::RemoteUserDto>(), dto);

  for (const char* key : {"id", "googleId", "createdAt", "updatedAt"}) {
    auto broken = valid;
    broken.erase(key);
    EXPECT_ANY_THROW(broken.get<core::RemoteUserDto>()) << key;
  }
  auto badTime = valid;
  badTime["createdAt"] = "yesterday";
  EXPECT_ANY_THROW(badTime.get<core::RemoteUserDto>());
}

TEST(UserEntityTest, JsonUsesTheEntityKeys) {
  const UserEntity user{.id = "u",
                        .displayName = "",
                        .email = "e@x.org",
                        .phoneNumber = std::nullopt,
                        .photoRemoteUrl = std::nullopt,
                        .photoLocalUrl = std::nullopt};
  // Empty optionals are written as null and keep their keys, while the empty name stays an empty
  // string.
  EXPECT_EQ(nlohmann::json(user), nlohmann::json::parse(R"({"id":"u","displayName":"",
      "email":"e@x.org","phoneNumber":null,"photoRemoteUrl":null,"photoLocalUrl":null})"));
}

TEST(OnboardingRepositoryTest, NextStepIsTheFirstNotCompletedInOrder) {
  struct Case {
    std::vector<OnboardingStep> completed;
    std::optional<OnboardingStep> next;
  };
  // The order of completion does not matter. With only welcome done the answer is still
  // quickSetup, since that comes first; with both done it is commandBar. When all steps are done
  // there is no next one.
  const Case cases[] = {
      {{}, OnboardingStep::quickSetup},
      {{OnboardingStep::welcome}, OnboardingStep::quickSetup},
      {{OnboardingStep::quickSetup, OnboardingStep::welcome}, OnboardingStep::commandBar},
      {{OnboardingStep::quickSetup, OnboardingStep::welcome, OnboardingStep::commandBar,
        OnboardingStep::sideBar, OnboardingStep::reminder},
       OnboardingStep::sendLater},
      {{core::kOnboardingSteps.begin(), core::kOnboardingSteps.end()}, std::nullopt},
  };
  for (const auto& c : cases) {
    TempDir dir;
    {
      // The inner scope destroys this QSettings before the file is opened again, and its
      // destructor writes out pending changes.
      QSettings settings(dir.file("prefs.ini"), QSettings::IniFormat);
      OnboardingRepository onboarding(settings);
      for (const auto step : c.completed) onboarding.setCompleted(step);
    }
    // Read back through a new store: the flags must persist.
    QSettings settings(dir.file("prefs.ini"), QSettings::IniFormat);
    OnboardingRepository onboarding(settings);
    EXPECT_EQ(onboarding.getNextStep(), c.next) << c.completed.size() << " completed";
    for (const auto step : c.completed) EXPECT_TRUE(onboarding.isCompleted(step));
  }
}

TEST(OnboardingRepositoryTest, FlagsLiveUnderOnboardingKeys) {
  TempDir dir;
  QSettings settings(dir.file("prefs.ini"), QSettings::IniFormat);
  // A temporary repository is enough, because the flag is kept in the settings and not in the
  // object.
  OnboardingRepository(settings).setCompleted(OnboardingStep::quickSetup);
  EXPECT_EQ(settings.value("onboarding_quickSetup"), true);
  // The keys are spelled out because they are stored on disk: flags saved under another name would
  // no longer be found.
  EXPECT_EQ(OnboardingRepository::keyOf(OnboardingStep::sendLater), "onboarding_sendLater");
}

}  // namespace
}  // namespace lumra::testing
