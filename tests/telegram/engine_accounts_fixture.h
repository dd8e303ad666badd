#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <vector>

#include "platform/connectivity/connectivity.h"
#include "platform/video_thumbnails/multimedia_video_thumbnails.h"
#include "support/test_support.h"
#include "telegram/engine/accounts/tdlib_environment.h"
#include "telegram/engine/providers/authorization_state.h"
#include "telegram/engine/receive/tdlib_receive_manager.h"
#include "testing/fake_tdjson/placeholder_parameters.h"

namespace lumra::testing {

// The machine's connection kinds as a test sets them.
class SetConnectivity final : public platform::Connectivity {
 public:
  explicit SetConnectivity(QList<platform::ConnectionKind> kinds = {platform::ConnectionKind::wifi})
      : _kinds(std::move(kinds)) {}
  QList<platform::ConnectionKind> current() const override { return _kinds; }
  void set(QList<platform::ConnectionKind> kinds) {
    _kinds = std::move(kinds);
    emit changed(_kinds);
  }

 private:
  QList<platform::ConnectionKind> _kinds;
};

class AuthorizationStates;

// Runs the process's account registry over `library` (the real or the scripted TDLib) in a
// fresh application-support folder; every account is ended after the test.
class EngineAccountsTest : public ::testing::Test {
 protected:
  void useLibrary(const QString& library);
  void TearDown() override;
  // Starts database `databaseId` over the scripted TDLib, which stays silent until `states`
  // follows the account, then plays `scripts` and wakes the client. Returns the client id.
  int startScriptedAccount(int databaseId, const std::vector<std::string>& scripts,
                           const std::string& before = {});

  TempDir supportFolder;
  SetConnectivity connectivity;
  platform::MultimediaVideoThumbnails videoThumbnails;
  std::unique_ptr<telegram::TdlibReceiveManager> receive;
  QString libraryPath;
  std::unique_ptr<AuthorizationStates> states;
};

// Every state an account's authorisation provider reports from now on, in order.
class AuthorizationStates {
 public:
  explicit AuthorizationStates(int clientId);
  const std::vector<telegram::AuthorizationState>& seen() const { return _seen; }
  // Waits until a state of type `State` has been reported.
  template <typename State>
  const State& waitFor() {
    const State* found = nullptr;
    waitUntil([&] {
      for (const auto& state : _seen) {
        if ((found = std::get_if<State>(&state))) return true;
      }
      return false;
    });
    return *found;
  }

 private:
  std::vector<telegram::AuthorizationState> _seen;
  core::Subscription _subscription;
};

}  // namespace lumra::testing
