/*
 * Builds the home screen and joins it to the conversation pages of the messengers. The page
 * gathers references from the scopes into service structs, registers chat page factories for
 * WhatsApp, Telegram and iMessage, and only then creates the view that uses them. The factories
 * and view callbacks point back at the conversation services this page owns, so teardown runs the
 * other way: the view goes first, then the registrations, then the services. Dialog routes opened
 * from here can be awaited through a coroutine that ends when the dialog's widget is destroyed.
 */
#include "app/chats_page.h"

#include <QCoroTimer>
#include <QFileDialog>
#include <QPointer>
#include <QVBoxLayout>

#include "app/imessage_chat_pages.h"
#include "app/root_dependency.h"
#include "app/whatsapp_module.h"
#include "conversation/chat/chat_view.h"
#include "conversation/compose_new_chat/compose_new_chat_view.h"
#include "conversation/panel/participant/image_picker.h"
#include "conversation/text_fields/mac_spell_check_service.h"
#include "core/scope/base_dependency.h"
#include "core/next_emission.h"
#include "core/routing/app_routes.h"
#include "core/routing/router.h"
#include "core/routing/router_outlet.h"
#include "core/scope/global_dependency.h"
#include "core/start/start_view.h"
#include "inbox/chats/chats_view.h"
#include "inbox/chats/stored_compose_chats.h"
#include "inbox/command_bar/command_bar_route.h"
#include "telegram/module/chat/telegram_chat_page_registration.h"
#include "telegram/module/dialogs/tg_dialogs_repository.h"
#include "telegram/module/send_later/tg_send_later_repository.h"
#include "telegram/module/tg_chat_module.h"

namespace lumra::app {

namespace {

using namespace std::chrono_literals;

// Walks up from the page itself through its parent widgets and returns the nearest outlet. The
// result is null when there is none, and openDialog() then completes right after navigating.
core::routing::RouterOutlet* outletOf(QWidget* page) {
  for (auto* widget = page; widget; widget = widget->parentWidget())
    if (auto* outlet = dynamic_cast<core::routing::RouterOutlet*>(widget)) return outlet;
  return nullptr;
}

// Opens a full-screen dialog route; completes once its page is gone: closed, or torn down with
// the root page.
QCoro::Task<> openDialog(core::routing::Router& router, QPointer<core::routing::RouterOutlet> outlet,
                         QString route, std::any args = {}) {
  // The router is used only here, before the first suspension, so the coroutine doesn't need it to
  // live any longer. The outlet is a QPointer because it can be destroyed during the wait below.
  router.navigate(route, std::move(args));
  // A navigation asked for while another page is being built runs right after it.
  if (outlet && !outlet->dialog()) co_await QCoro::sleepFor(0ms);
  // Read again after the wait, as the outlet may have gone or may now show the dialog. If there is
  // still no dialog, for example because the navigation didn't open one, the task ends at once
  // instead of waiting for a signal that can't come.
  QPointer<QWidget> dialog = outlet ? outlet->dialog() : nullptr;
  if (!dialog) co_return;
  // Not QCoro's signal wait: its queued resumption is dropped with the object it waits on.
  auto closing = core::nextEmission(dialog.data(), &QObject::destroyed);
  co_await std::move(closing);
}

// Holds what the home screen reads from the scopes for as long as the screen lives.
class ChatsPage final : public QWidget {
 public:
  // The scopes are looked up through `parent`, both here and in services(). The members are then
  // made in dependency order: spell checker and image cache, message rows, conversation services,
  // page registrations, compose chats and last the view.
  ChatsPage(QWidget* parent, platform::WindowChrome& chrome)
      : QWidget(parent), _services(services(parent, chrome)) {
    auto& scope = root(parent);
    auto& base = core::base(parent);
    _spellCheck = std::make_unique<conversation::MacSpellCheckService>(base.spellChecker());
    // A cache of its own in the "message_images" folder, apart from the base scope's image cache
    // that the settings page uses.
    _images = std::make_unique<core::ui::NetworkImageCache>(base.applicationSupportDirectory +
                                                            "/message_images");
    _messageRows = std::make_unique<conversation::MessageRowServices>(conversation::MessageRowServices{
        .appEvents = base.appEvents(),
        .aggregator = *scope.chatModulesAggregator,
        .participants = *scope.participantsRepository,
        .user = scope.userRepository->userNotifier(),
        .images = *_images,
        .urlOpener = base.urlOpener(),
        .timePattern = base.datePatterns.time,
        .dialogRecords = scope.dialogRecords.get(),
    });
    auto& router = core::routing::Router::of(parent);
    _conversation = std::make_unique<conversation::ConversationServices>(
        conversation::ConversationServices{
            .aggregator = *scope.chatModulesAggregator,
            .appEvents = base.appEvents(),
            .analytics = *base.analytics,
            .clipboard = *base.clipboardRepository,
            .sidebar = *scope.sidebarRepository,
            .participants = *scope.participantsRepository,
            .groups = *scope.groupsRepository,
            .notes = *scope.notesRepository,
            .reminders = *scope.remindersRepository,
            .initialCommandData = scope.commandBarRepository->initialCommandDataRepository(),
            .chatPages = *scope.chatPageRegistry,
            .appSettings = *base.appSettings,
            .spellCheck = *_spellCheck,
            .messageRows = *_messageRows,
            .openCommandBar =
                [&router, outlet = QPointer(outletOf(parent))](inbox::BarCommand& command) {
                  // The arguments carry the command's address, not a copy. The returned task lasts
                  // until the dialog page is gone, which tells the caller when the command bar has
                  // finished with it.
                  return openDialog(router, outlet, core::routing::kCommandBarRoute,
                                    inbox::CommandBarRouteArgs{&command});
                },
            .is24HourFormat = scope.is24HourFormat,
            .clock = scope.clock(),
            .datePatterns = base.datePatterns,
            .applicationSupportDirectory = base.applicationSupportDirectory,
            .pickImage = conversation::pickImageFile,
        });
    registerWhatsappChatPage(scope, *_conversation);
    // Kept as a plain pointer so that the destructor can unregister the pages without looking up
    // the scope again. The registry must outlive this page.
    _chatPages = scope.chatPageRegistry.get();
    telegram::registerTelegramChatPage(*_chatPages, *_conversation,
                                       [&scope, services = _conversation.get()] {
                                         // Evaluated when the factory asks, not at registration,
                                         // because the Telegram module may make its repositories
                                         // later. Until then the result is empty.
                                         return telegramChatServices(scope, *services);
                                       });
    _imessagePages = std::make_unique<IMessageChatPages>(scope, *_conversation);
    // The view factories are added here and not in services(), because they need `_conversation`,
    // which doesn't exist yet while `_services` is initialized. They capture the bare pointer, so
    // no view may be built through them once this page is gone.
    _services.chatView = [services = _conversation.get()](QWidget* pane, auto dialog,
                                                          bool focusMode) {
      return new conversation::ChatView(*services, std::move(dialog), focusMode, pane);
    };
    _services.composeView = [services = _conversation.get(), compose = scope.composeRepository.get(),
                             logger = base.logger.get()](QWidget* pane, qint64 composeChatId) {
      return new conversation::ComposeNewChatView({*services, *compose, *logger}, composeChatId,
                                                  pane);
    };
    _compose = std::make_unique<inbox::StoredComposeChats>(*scope.composeRepository,
                                                           *scope.participantsRepository);
    // Has to be set before the view is constructed from `_services`.
    _services.compose = _compose.get();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _view = new inbox::ChatsView(_services, this);
    layout->addWidget(_view);
    // Focus given to the page goes on to the view, so callers can focus the page without knowing
    // what is inside it.
    setFocusProxy(_view);
  }
  // The view goes first: its compose chats read `_compose` until they are disposed.
  ~ChatsPage() override {
    // Deleted by hand because a child widget would otherwise go only in QWidget's destructor,
    // which runs after the members of this class, `_compose` among them, are destroyed. iMessage
    // is missing from the loop below because `_imessagePages` unregisters its own page.
    delete _view;
    // Their factories hold this page's conversation services.
    for (auto messenger : {core::MessengerId::telegram, core::MessengerId::whatsapp})
      _chatPages->unregisterPage(messenger);
  }

 private:
  // None until the Telegram module has made its repositories.
  static std::optional<telegram::TelegramChatServices> telegramChatServices(
      RootDependency& scope, conversation::ConversationServices& conversation) {
    auto* module = dynamic_cast<telegram::TgChatModule*>(
        scope.chatModulesAggregator->getModuleByMessengerId(core::MessengerId::telegram));
    // A null module and a module of another type both fail the cast, so a run without the real
    // Telegram module gets no services here.
    if (!module) return std::nullopt;
    auto* dialogs = dynamic_cast<telegram::TgDialogsRepository*>(module->dialogsRepository());
    auto* sendLater = dynamic_cast<telegram::TgSendLaterRepository*>(module->sendLaterRepository());
    // Both casts have to succeed, since the struct below takes references. A repository that is
    // still null or is of another type gives an empty result, and a later call can try again.
    if (!dialogs || !sendLater) return std::nullopt;
    return telegram::TelegramChatServices{
        .conversation = conversation,
        .dialogs = *dialogs,
        .participants = module->participantsRepository(),
        .sendLater = *sendLater,
        .messageTypeUtils = module->messageTypeUtils(),
        .sendLaterMode = *scope.sendLaterModeHandOff,
        .logger = module->logger(),
        .clock = scope.clock(),
        .pickFiles = [](QWidget* parent) { return QFileDialog::getOpenFileNames(parent); },
    };
  }

  // Static because it runs in the constructor's initializer list, before the other members exist;
  // it may use only its arguments. The callbacks capture references to the router, the settings
  // and the auth repository, which must outlive the page.
  static inbox::ChatsPageServices services(QWidget* context, platform::WindowChrome& chrome) {
    auto& base = core::base(context);
    auto& global = core::global(context);
    auto& scope = root(context);
    auto& auth = *global.authRepository;
    auto& settings = *base.appSettings;
    auto& router = core::routing::Router::of(context);
    return inbox::ChatsPageServices{
        .aggregator = *scope.chatModulesAggregator,
        .appEvents = base.appEvents(),
        .analytics = *base.analytics,
        .splitInboxes = *scope.splitInboxesRepository,
        .importantSplitInbox = *scope.importantSplitInboxRepository,
        .onboarding = *scope.onboardingRepository,
        .lastSearchedChats = *scope.lastSearchedChatsRepository,
        .windowChrome = chrome,
        .datePatterns = base.datePatterns,
        .update = base.update.get(),
        .commandBar = scope.commandBarRepository.get(),
        .notificationFilter = scope.notificationFilterRepository.get(),
        .reminders =
            inbox::RemindersPanelServices{*scope.remindersRepository, *scope.participantsRepository,
                                          *scope.chatModulesAggregator, base.appEvents()},
        .dialogRecords = scope.dialogRecords.get(),
        .showMessengerIconAlways = [&settings] { return settings.showMessengerIconAlways(); },
        .openCommandBar =
            [&router](inbox::BarCommand* initialCommand) {
              // Navigates without waiting for the dialog to close, unlike the conversation's
              // callback of the same name, which returns a task. `initialCommand` is passed on as
              // a pointer.
              router.navigate(core::routing::kCommandBarRoute,
                              inbox::CommandBarRouteArgs{initialCommand});
            },
        .openSettings = [&router] { router.navigate(core::routing::kSettingsRoute); },
        .openQuickSetup = [&router, outlet = QPointer(outletOf(context))] {
          return openDialog(router, outlet, core::routing::kQuickSetupRoute);
        },
        .startView = [&auth](QWidget* parent) { return new core::StartView(auth, parent); },
        .waLoading = whatsappLoading(*scope.chatModulesAggregator),
    };
  }

  // The order of these members matters. They are destroyed from last to first, so the iMessage
  // pages go before the conversation services they refer to, those go before the message rows and
  // spell checker, and the rows go before their image cache.
  inbox::ChatsPageServices _services;
  std::unique_ptr<conversation::MacSpellCheckService> _spellCheck;
  std::unique_ptr<core::ui::NetworkImageCache> _images;
  std::unique_ptr<conversation::MessageRowServices> _messageRows;
  std::unique_ptr<conversation::ConversationServices> _conversation;
  conversation::ChatPageRegistry* _chatPages = nullptr;
  std::unique_ptr<IMessageChatPages> _imessagePages;
  std::unique_ptr<inbox::StoredComposeChats> _compose;
  // Owned as a child widget, but deleted early by the destructor.
  inbox::ChatsView* _view = nullptr;
};

}  // namespace

QWidget* buildChatsPage(QWidget* parent, platform::WindowChrome& chrome) {
  return new ChatsPage(parent, chrome);
}

}  // namespace lumra::app
