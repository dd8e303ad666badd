/*
 * Connects the WhatsApp module to the app's root scope. whatsappModule() builds the module from
 * the scope's repositories, the two folders and the browser settings. Once an aggregator holds it,
 * whatsappLoading() and registerWhatsappChatPage() look it up there and supply the loading
 * progress and the chat page; both stop early when the lookup gives no WhatsappChatModule. The
 * callbacks handed out here run after these functions return, so what they refer to has to live
 * longer.
 */
#include "app/whatsapp_module.h"

#include <QLabel>

#include "core/db/app_database.h"
#include "core/scope/base_dependency.h"
#include "core/logging/app_logger.h"
#include "features/drafts/drafts_repository.h"
#include "features/groups/groups_repository.h"
#include "features/participants/participants_repository_impl.h"
#include "whatsapp/chat/whatsapp_chat_page.h"
#include "whatsapp/login/wa_loading_wm.h"

namespace lumra::app {

namespace {

// The module's share as the chats page reads it.
class WhatsappLoading final : public inbox::WaLoadingWm {
 public:
  explicit WhatsappLoading(core::ChatModulesAggregator& aggregator) : _wm(aggregator) {}

  core::ValueNotifier<double>& progress() override { return _wm.waLoadingProgressNotifier(); }
  void initWaLoadingWm() override { _wm.initWaLoadingWm(); }
  void disposeWaLoadingWm() override { _wm.disposeWaLoadingWm(); }

 private:
  whatsapp::WaLoadingWm _wm;
};

}  // namespace

std::function<std::unique_ptr<inbox::WaLoadingWm>()> whatsappLoading(
    core::ChatModulesAggregator& aggregator) {
  // The cast gives null both for no module and for a module of another class, and the empty
  // function returned then tests false. The check is made here once, not when the function is
  // called.
  if (!dynamic_cast<whatsapp::WhatsappChatModule*>(
          aggregator.getModuleByMessengerId(core::MessengerId::whatsapp)))
    return {};
  return [&aggregator] { return std::make_unique<WhatsappLoading>(aggregator); };
}

void registerWhatsappChatPage(RootDependency& scope, conversation::ConversationServices& services) {
  if (!dynamic_cast<whatsapp::WhatsappChatModule*>(
          scope.chatModulesAggregator->getModuleByMessengerId(core::MessengerId::whatsapp)))
    return;
  // The page factory holds a share of this, so the struct lives as long as the registered function
  // and serves each page it makes.
  auto chatServices = std::make_shared<whatsapp::WhatsappChatServices>(
      whatsapp::WhatsappChatServices{services, *scope.draftsRepository});
  scope.chatPageRegistry->registerPage(
      core::MessengerId::whatsapp,
      [chatServices](QWidget* parent, const QString& dialogId, bool showInput,
                     conversation::SendLaterMessagesVisibilityState* visibility) -> QWidget* {
        // Only a core::Error thrown while the page is constructed turns into the label; an
        // exception of another type goes on to the caller.
        try {
          return new whatsapp::WhatsappChatPage(*chatServices, dialogId, showInput, visibility,
                                                parent);
        } catch (const core::Error& error) {
          // A chat the module has not loaded (or a module gone) cannot show its messages.
          auto* failed = new QLabel(QString::fromStdString(error.what()), parent);
          // The error may quote the dialog's id, which comes from outside: never markup.
          failed->setTextFormat(Qt::PlainText);
          failed->setAlignment(Qt::AlignCenter);
          return failed;
        }
      });
}

std::unique_ptr<whatsapp::WhatsappChatModule> whatsappModule(
    RootDependency& scope, const QString& supportFolder, const QString& cacheFolder,
    whatsapp::ChromiumDownloadSettings chromium, whatsapp::WhatsappWebSettings web) {
  auto& base = scope.base();
  // Lies in the support folder, not in cacheFolder: with /data as supportFolder it is
  // /data/whatsapp_cache.
  const QString whatsappCache = supportFolder + QStringLiteral("/whatsapp_cache");
  // The client is known only when a factory below runs, so this is a function of it. It copies the
  // path but refers to scope and base, which must therefore outlive the factories.
  const auto services = [&scope, &base, whatsappCache](whatsapp::WhatsappClient& client) {
    return whatsapp::WhatsappDialogServices{.client = client,
                                            .groups = *scope.groupsRepository,
                                            .people = *scope.participantsRepository,
                                            .network = base.network(),
                                            .applicationSupportFolder = whatsappCache};
  };
  whatsapp::WhatsappRepositoryFactories factories{
      .dialogs =
          [&scope, &base, services, whatsappCache](whatsapp::WhatsappClient& client) {
            return std::make_unique<whatsapp::WaDialogsRepository>(
                base.appEvents(), *scope.chatSuggestionsRepository, services(client),
                *scope.draftsRepository, whatsappCache, *scope.notificationFilterRepository,
                *base.prefs);
          },
      .participants =
          [&scope, &base, whatsappCache](whatsapp::WhatsappClient& client) {
            return std::make_unique<whatsapp::WaParticipantsRepository>(
                client, whatsappCache, *scope.participantsRepository, base.network());
          }};
  // The error handler copies this bare pointer and owns nothing, so the logger has to outlive the
  // module.
  auto* logger = base.logger.get();
  return std::make_unique<whatsapp::WhatsappChatModule>(
      whatsapp::WhatsappModuleSettings{
          .appDatabasePath = supportFolder + "/" + core::db::kAppDatabaseFileName,
          .cacheFolder = cacheFolder,
          .web = std::move(web)},
      [logger](const QString& error, const core::StackTrace& stackTrace) {
        logger->e(QStringLiteral("WhatsappChatModule error: ") + error, error, stackTrace);
      },
      *scope.localSendLaterRepository, std::move(factories),
      std::make_unique<whatsapp::ChromiumUtils>(cacheFolder, std::move(chromium),
                                                scope.diskImageTools(), base.network()),
      scope.clock());
}

}  // namespace lumra::app
