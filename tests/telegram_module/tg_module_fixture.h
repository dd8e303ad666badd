#pragma once

#include <gtest/gtest.h>

#include "core/aggregator/chat_modules_aggregator.h"
#include "support/test_support.h"
#include "telegram/engine/providers/authorization_state_provider.h"
#include "telegram/module/tg_chat_module.h"
#include "testing/fake_chat_module/fake_repositories.h"
#include "testing/silent_logger/silent_logger.h"

namespace lumra::testing {

// Counts the syncs the module starts.
class CountingDialogs final : public FakeDialogsRepository {
 public:
  QCoro::Task<> sync() override {
    ++syncs;
    co_return;
  }
  int syncs = 0;
};

// A TgChatModule over `library` (the scripted or the real TDLib) in a fresh support folder,
// with a counting dialogs repository, held by an aggregator of its own; the engine is ended
// after the test.
class TgModuleTest : public ::testing::Test {
 protected:
  // Its dialogs from `dialogs` when given, else counting ones; scheduled messages from
  // `sendLater` when given.
  void makeModule(const QString& library,
                  std::function<std::unique_ptr<core::DialogsRepository<core::UnifiedDialogEntity>>(
                      telegram::ProvidersOf)>
                      dialogs = {},
                  std::function<std::unique_ptr<core::SendLaterRepository>(telegram::ProvidersOf)>
                      sendLater = {});
  // The same over the library that `library` hands out.
  void makeModule(std::unique_ptr<telegram::TdlibLibrarySource> library,
                  std::function<std::unique_ptr<core::DialogsRepository<core::UnifiedDialogEntity>>(
                      telegram::ProvidersOf)>
                      dialogs = {},
                  std::function<std::unique_ptr<core::SendLaterRepository>(telegram::ProvidersOf)>
                      sendLater = {});
  // The Telegram send-later repository over the account's providers, for `makeModule`.
  static std::unique_ptr<core::SendLaterRepository> scheduledMessages(
      telegram::ProvidersOf providers);
  // A module over the scripted TDLib playing `before` and `scripts`, started.
  void start(const std::vector<std::string>& scripts, const std::string& before = {});
  void TearDown() override;
  // The provider of the current account's sign-in states.
  telegram::AuthorizationStateProvider& auth() const;
  // Requests of `type` sent to the scripted TDLib so far.
  static std::vector<nlohmann::json> sent(const std::string& type);

  TempDir supportFolder;
  SilentLogger logger;
  std::unique_ptr<core::ChatModulesAggregator> aggregator;
  telegram::TgChatModule* module = nullptr;
  CountingDialogs* dialogs = nullptr;
};

}  // namespace lumra::testing
