/*
 * Sets up and ends the process-wide account registry for tests over the real or the scripted
 * TDLib, and records an account's authorisation states. The registry is a singleton that keeps raw
 * pointers into the fixture, so `useLibrary` must come before an account starts, and `TearDown`
 * has to undo everything in order.
 */
#include "engine_accounts_fixture.h"

#include "telegram/engine/accounts/current_account.h"
#include "telegram/engine/accounts/tdlib_multi_manager.h"
#include "telegram/engine/runtime/settings.h"
#include "telegram_test_support.h"

namespace lumra::testing {

void EngineAccountsTest::useLibrary(const QString& library) {
  libraryPath = library;
  receive = std::make_unique<telegram::TdlibReceiveManager>(library);
  ASSERT_TRUE(await(receive->subscribe()));
  telegram::TdlibMultiManager::instance().setEnvironment(
      {.receive = receive.get(),
       .dylibPath = library,
       .connectivity = &connectivity,
       .videoThumbnails = &videoThumbnails,
       .parameters = placeholderParameters(supportFolder.path())});
}

int EngineAccountsTest::startScriptedAccount(int databaseId,
                                             const std::vector<std::string>& scripts,
                                             const std::string& before) {
  // With an empty script the client stays silent, so no state can slip by before `states` listens.
  FakeTdjson::play("");
  const int clientId = await(telegram::TdlibMultiManager::instance().create(databaseId));
  states = std::make_unique<AuthorizationStates>(clientId);
  // Playing forgets the clients seen so far: the next request starts this one.
  FakeTdjson::playScripts(scripts, before);
  // Setting the same kinds again still emits `changed`, which makes the client send the request
  // that starts the script.
  connectivity.set(connectivity.current());
  return clientId;
}

void EngineAccountsTest::TearDown() {
  states.reset();
  // The scripted TDLib closes clients as the real one does.
  if (libraryPath == fakeTdjsonPath()) FakeTdjson::playScripts({"common"});
  telegram::CurrentAccount::instance().reset();
  await(telegram::TdlibMultiManager::instance().dispose());
  await(telegram::Settings::shutdown());
  // The environment points at `receive`, so it is cleared before that object is destroyed.
  telegram::TdlibMultiManager::instance().setEnvironment({});
  receive.reset();
  waitForPipelineGone();
}

AuthorizationStates::AuthorizationStates(int clientId) {
  auto& provider = telegram::TdlibMultiManager::instance()
                       .fromClientId(clientId)
                       ->providers()
                       .authorizationState;
  _seen.push_back(provider.state());
  // The callback captures `this`, so the object must stay where it was built.
  _subscription = provider.listen(
      [this](const telegram::AuthorizationState& state) { _seen.push_back(state); });
}

}  // namespace lumra::testing
