/*
 * Builds a chat module on a chosen TDLib library, places it in an aggregator as its only module,
 * and takes it down again so the next test starts fresh. Both makeModule forms end in the same
 * assembly, where a test may swap in its own dialogs and send-later repositories. The account and
 * its managers are singletons that outlive a test, so TearDown has to clear them one by one and in
 * order.
 */
#include "tg_module_fixture.h"

#include "platform/video_thumbnails/multimedia_video_thumbnails.h"
#include "telegram/engine/accounts/current_account.h"
#include "telegram/engine/accounts/tdlib_multi_manager.h"
#include "telegram/engine/runtime/settings.h"
#include "telegram/module/send_later/tg_send_later_repository.h"
#include "telegram_test_support.h"
#include "testing/fake_tdjson/placeholder_parameters.h"

namespace lumra::testing {

namespace {
// Reports Wi-Fi at any time, so the tests don't depend on the network of the machine they run on.
class Wifi final : public platform::Connectivity {
 public:
  QList<platform::ConnectionKind> current() const override {
    return {platform::ConnectionKind::wifi};
  }
};
}  // namespace

void TgModuleTest::makeModule(
    const QString& library,
    std::function<
        std::unique_ptr<core::DialogsRepository<core::UnifiedDialogEntity>>(telegram::ProvidersOf)>
        dialogsFactory,
    std::function<std::unique_ptr<core::SendLaterRepository>(telegram::ProvidersOf)>
        sendLaterFactory) {
  makeModule(std::make_unique<telegram::PresentTdlib>(library), std::move(dialogsFactory),
             std::move(sendLaterFactory));
}

void TgModuleTest::makeModule(
    std::unique_ptr<telegram::TdlibLibrarySource> library,
    std::function<
        std::unique_ptr<core::DialogsRepository<core::UnifiedDialogEntity>>(telegram::ProvidersOf)>
        dialogsFactory,
    std::function<std::unique_ptr<core::SendLaterRepository>(telegram::ProvidersOf)>
        sendLaterFactory) {
  telegram::TgRepositoryFactories factories{.dialogs = [this](telegram::ProvidersOf) {
    auto repository = std::make_unique<CountingDialogs>();
    dialogs = repository.get();
    return std::unique_ptr<core::DialogsRepository<core::UnifiedDialogEntity>>(
        std::move(repository));
  }};
  // An empty function leaves the default above in place.
  if (dialogsFactory) factories.dialogs = std::move(dialogsFactory);
  factories.sendLater = std::move(sendLaterFactory);
  telegram::TgEngineServices engine{
      .library = std::move(library),
      .connectivity = std::make_unique<Wifi>(),
      .videoThumbnails = std::make_unique<platform::MultimediaVideoThumbnails>(),
      .parameters = placeholderParameters(supportFolder.path())};
  auto telegram = std::make_unique<telegram::TgChatModule>(
      logger, telegram::MessageTypeUtils(supportFolder.file("tg_temp")), std::move(factories),
      std::move(engine));
  // Taken before ownership moves to the aggregator, so the pointer is good only as long as the
  // aggregator lives.
  module = telegram.get();
  std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>> modules;
  modules.push_back(std::move(telegram));
  aggregator = std::make_unique<core::ChatModulesAggregator>(std::move(modules));
  aggregator->initMappers();
}

void TgModuleTest::start(const std::vector<std::string>& scripts, const std::string& before) {
  makeModule(fakeTdjsonPath());
  // Between building and init, so the script is ready when the module sends its first request.
  FakeTdjson::playScripts(scripts, before);
  await(module->init());
}

void TgModuleTest::TearDown() {
  // A test that never built a module has nothing to take down.
  if (!aggregator) return;
  // Played before the dispose, so that the closing requests are met by the common script.
  FakeTdjson::playScripts({"common"});
  // Disposed first but destroyed only near the end, after the account, the client manager and the
  // settings are gone. The last line waits until the pipeline has gone, so nothing from this test
  // runs into the next.
  aggregator->dispose();
  telegram::CurrentAccount::instance().reset();
  await(telegram::TdlibMultiManager::instance().dispose());
  await(telegram::Settings::shutdown());
  telegram::TdlibMultiManager::instance().setEnvironment({});
  aggregator.reset();
  waitForPipelineGone();
}

telegram::AuthorizationStateProvider& TgModuleTest::auth() const {
  // Looked up anew on each call, because the current account changes after a log-out. Keep the
  // call, not the reference, across such a change.
  return telegram::CurrentAccount::instance().user().providers().authorizationState;
}

std::vector<nlohmann::json> TgModuleTest::sent(const std::string& type) {
  std::vector<nlohmann::json> found;
  // Keeps the order of sending. A request without a type counts as an empty one instead of
  // throwing.
  for (const auto& request : FakeTdjson::sent())
    if (request.value("@type", "") == type) found.push_back(request);
  return found;
}

std::unique_ptr<core::SendLaterRepository> TgModuleTest::scheduledMessages(
    telegram::ProvidersOf providers) {
  // Both lambdas hold a copy of providers and call it on each use, so no provider is fixed at the
  // time the repository is made.
  return std::make_unique<telegram::TgSendLaterRepository>(
      [providers]() -> telegram::MessagesProvider& { return providers().messages; },
      [providers]() -> telegram::ScheduledMessagesProvider& {
        return providers().scheduledMessages;
      });
}

}  // namespace lumra::testing
