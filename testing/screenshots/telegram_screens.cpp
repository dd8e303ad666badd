// The Telegram sign-in over the scripted TDLib: in the settings the start's progress, the QR
// code, the two-step password and the signed-in account; the quick setup's Telegram step.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLibrary>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <stdexcept>

#include "app/root_dependency.h"
#include "app_scene.h"
#include "conversation/chat/chat_view.h"
#include "conversation/message_list/message_list_view.h"
#include "core/aggregator/chat_modules_aggregator.h"
#include "core/analytics/analytics_repository.h"
#include "core/logging/app_logger.h"
#include "core/routing/app_routes.h"
#include "core/scope/base_dependency.h"
#include "inbox/chats/chats_view.h"
#include "inbox/chats/chats_view_state.h"
#include "inbox/chats/tab_bar/chats_tab_bar.h"
#include "inbox/quick_setup/permission_card.h"
#include "inbox/quick_setup/quick_setup_view.h"
#include "platform/video_thumbnails/multimedia_video_thumbnails.h"
#include "screen_registry.h"
#include "screen_wait.h"
#include "spelling_card.h"
#include "telegram/engine/accounts/current_account.h"
#include "telegram/engine/accounts/tdlib_user_manager.h"
#include "telegram/module/chat/telegram_chat_page.h"
#include "telegram/module/chat/telegram_chat_view.h"
#include "telegram/module/sign_in/telegram_login_view.h"
#include "telegram/module/sign_in/telegram_safe_login_view.h"
#include "telegram/module/tg_chat_module.h"
#include "testing/fake_tdjson/placeholder_parameters.h"
#include "testing/local_run/local_run_modules.h"
#include "testing/silent_logger/silent_logger.h"

namespace lumra::testing {
namespace {

// Reports a single wifi connection whatever network the machine has, so the engine gets the same
// answer on every run.
class Wifi final : public platform::Connectivity {
 public:
  QList<platform::ConnectionKind> current() const override {
    return {platform::ConnectionKind::wifi};
  }
};

// The scripted TDLib plays `rules`, then the named scripts of testing/fake_tdjson/scripts.
void play(const QStringList& scripts, const QByteArray& rules) {
  // The extra rules stand ahead of those from the script files in the text handed over.
  QByteArray text = rules;
  for (const QString& name : scripts) {
    // A name is a file without its ending: "common" reads common.jsonl. A missing file throws, as
    // a scene with half its script would wait for a state that never comes.
    QFile file(QStringLiteral(LUMRA_FAKE_TDJSON_SCRIPTS) + "/" + name + ".jsonl");
    if (!file.open(QIODevice::ReadOnly))
      throw std::runtime_error("no script " + name.toStdString());
    // The scripts hold one rule per line. The added newline keeps the last rule of one file from
    // running into the first of the next.
    text += file.readAll() + "\n";
  }
  // The library stays loaded when this object goes out of scope, so what is played here is still
  // there for the module that opens the same path.
  QLibrary library(QStringLiteral(LUMRA_FAKE_TDJSON_PATH));
  using Play = int (*)(const char*);
  // resolve() loads the library if needed and gives null when the file or the symbol is missing.
  const auto playing = reinterpret_cast<Play>(library.resolve("fake_tdjson_play"));
  // The null check comes first because the second half calls the pointer; any result but 0 counts
  // as a refusal.
  if (!playing || playing(text.constData()) != 0) throw std::runtime_error("cannot play scripts");
}

// Telegram over the scripted TDLib, its support folder `folder`.
std::unique_ptr<telegram::TgChatModule> scriptedTelegram(core::AppLogger& logger,
                                                         const QString& folder) {
  // Succeeds as well when the folder already exists, and creates missing parents.
  QDir().mkpath(folder);
  // The temporary files and the TDLib parameters both point into `folder`, so two scenes with
  // different folders do not share them. The library path is the one play() uses, which is how the
  // rules reach this engine.
  return std::make_unique<telegram::TgChatModule>(
      logger, telegram::MessageTypeUtils(folder + "/tg_temp"), telegram::TgRepositoryFactories{},
      telegram::TgEngineServices{
          .library = std::make_unique<telegram::PresentTdlib>(QStringLiteral(LUMRA_FAKE_TDJSON_PATH)),
          .connectivity = std::make_unique<Wifi>(),
          .videoThumbnails = std::make_unique<platform::MultimediaVideoThumbnails>(),
          .parameters = placeholderParameters(folder)});
}

// The settings' Telegram page over a Telegram module of its own in the scratch folder.
class TelegramSignInScene final : public QWidget {
 public:
  // Starts the engine over `scripts` unless `progress` shows the start instead.
  TelegramSignInScene(const QString& scratch, const QStringList& scripts,
                      std::optional<double> progress = std::nullopt, const QByteArray& rules = {}) {
    resize(420, 380);
    auto module = scriptedTelegram(_logger, scratch);
    // The plain pointer is taken before the module moves into the aggregator, and is valid for as
    // long as the aggregator lives.
    _module = module.get();
    std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>> modules;
    modules.push_back(std::move(module));
    _aggregator = std::make_unique<core::ChatModulesAggregator>(std::move(modules));
    // With a progress value the engine is never started. The status and the fraction are set by
    // hand, so the start stays frozen at that point, 0.6 for instance.
    if (progress) {
      _module->status().set(core::ChatModuleStatus::initing);
      _module->initProgress().set(*progress);
    } else {
      // The rules must be in place before init() starts the engine, which could otherwise send
      // requests that nothing answers yet.
      play(scripts, rules);
      QCoro::waitFor(_module->init());
    }
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(24, 24, 24, 24);
    _view = new telegram::TelegramSafeLoginView(*_aggregator, _analytics, true, this);
    box->addWidget(_view);
    box->addStretch(1);
  }

  // Waits until the current account's sign-in state is `State`, then a little for the redraw.
  template <typename State>
  void waitForState() {
    waitFor([] {
      // The lookup can throw, for example before there is a current account. That counts as "not
      // yet", so the wait goes on instead of ending the scene.
      try {
        return std::holds_alternative<State>(
            telegram::CurrentAccount::instance().user().providers().authorizationState.state());
      } catch (const std::exception&) {
        return false;
      }
    });
  }
  QWidget* view() const { return _view; }

 private:
  // The logger and the network manager stand before the analytics, which is built with references
  // to both.
  SilentLogger _logger;
  QNetworkAccessManager _network;
  core::AnalyticsRepository _analytics{_logger, _network, QUrl()};
  std::unique_ptr<core::ChatModulesAggregator> _aggregator;
  // Not owned: the aggregator holds the module.
  telegram::TgChatModule* _module = nullptr;
  // Owned by this widget as its Qt parent.
  QWidget* _view = nullptr;
};

// No scripts are named because the given progress keeps the engine from starting.
const ScreenRegistration progress("telegram_sign_in_progress", [](const QString& scratch) {
  return std::make_unique<TelegramSignInScene>(scratch, QStringList{}, 0.6);
});

// The scripted account without the other device's scan: the QR code stays.
const ScreenRegistration qr("telegram_sign_in_qr", [](const QString& scratch) {
  // The first rule accepts the parameters and reports that a phone number is awaited. The second
  // answers the request for a QR code with the state that carries the login link. Neither goes on
  // to a signed-in state.
  const QByteArray rules =
      R"({"on": {"@type": "setTdlibParameters"}, "answer": {"@type": "ok"}, "emit": [{"@type": "updateAuthorizationState", "authorization_state": {"@type": "authorizationStateWaitPhoneNumber"}}], "repeat": true})"
      "\n"
      R"({"on": {"@type": "requestQrCodeAuthentication"}, "answer": {"@type": "ok"}, "emit": [{"@type": "updateAuthorizationState", "authorization_state": {"@type": "authorizationStateWaitOtherDeviceConfirmation", "link": "tg://login?token=c2NyaXB0ZWQtbG9naW4"}}], "repeat": true})"
      "\n";
  auto scene =
      std::make_unique<TelegramSignInScene>(scratch, QStringList{"common"}, std::nullopt, rules);
  // Returning earlier could show the view before the link for the code has arrived.
  scene->waitForState<telegram::AuthorizationStateReadyToScanQr>();
  return scene;
});

// The "sign_in" script takes the account on to the password question, where the scene stops
// because nobody enters one.
const ScreenRegistration password("telegram_sign_in_password", [](const QString& scratch) {
  auto scene = std::make_unique<TelegramSignInScene>(scratch, QStringList{"common", "sign_in"});
  scene->waitForState<telegram::AuthorizationStateWaitingPassword>();
  return scene;
});

// "signed_in" replaces "sign_in" here, so the wait is for the ready state and no password is asked
// for.
const ScreenRegistration account("telegram_sign_in_account", [](const QString& scratch) {
  auto scene =
      std::make_unique<TelegramSignInScene>(scratch, QStringList{"common", "signed_in", "chats"});
  scene->waitForState<telegram::AuthorizationStateReady>();
  return scene;
});

// The quick setup's Telegram step, signed in: the account row without "Logout".
const ScreenRegistration quickSetup("quick_setup_telegram", [](const QString& scratch) {
  // AppScene does not play scripts itself, so the rules are set before it builds its modules.
  play({"common", "signed_in", "chats"}, {});
  auto scene = std::make_unique<AppScene>(
      scratch, core::routing::kQuickSetupRoute, [scratch](app::RootDependency& scope) {
        auto modules = standInModules(scope);
        modules.back() = scriptedTelegram(*scope.base().logger, scratch + "/telegram");
        return modules;
      });
  inbox::QuickSetupView* setup = nullptr;
  // The view is looked for again at each try, since the route may be built only after the scene's
  // constructor returns. The assignment keeps the pointer for use below.
  waitFor([&] { return (setup = scene->findChild<inbox::QuickSetupView*>()) != nullptr; });
  // Opens the last step, which has to be Telegram's for the login view below to appear.
  setup->headers().back()->setChecked(true);
  // The login view can exist before its user is known, and the account row needs the user.
  waitFor([&] {
    auto* login = scene->findChild<telegram::TelegramLoginView*>();
    return login && login->wm().user().has_value();
  });
  return scene;
});

// The chats page with the Telegram module over the scripted TDLib playing the seed's Telegram
// chats, as the local run shows it, on the Telegram tab once `shown` holds for its chats.
// With `scope`, the app's scope is put there.
std::unique_ptr<QWidget> telegramTab(
    const QString& scratch,
    const std::function<bool(const std::vector<std::shared_ptr<core::UnifiedDialogEntity>>&)>& shown,
    app::RootDependency** scope = nullptr) {
  // Gives a function that builds the modules once the app's root exists; the scene's callback
  // calls it with that root.
  auto modules = localRunModules(loadSeed(defaultSeedPath()),
                                 LocalTelegram{.library = QStringLiteral(LUMRA_FAKE_TDJSON_PATH)});
  auto scene = std::make_unique<AppScene>(
      scratch, core::routing::kChatsRoute,
      [scope, modules = std::move(modules)](app::RootDependency& root) {
        // Written while the app is being built, so the caller's pointer has to stay alive until
        // then.
        if (scope) *scope = &root;
        return modules(root);
      });
  inbox::ChatsView* chats = nullptr;
  waitFor([&] { return (chats = scene->findChild<inbox::ChatsView*>()) != nullptr; });
  // The messenger's tab appears once its module is ready; selecting it before does nothing.
  const inbox::ChatsTabFilterMessenger telegramTab{core::MessengerId::telegram};
  waitFor([&] { return chats->tabBar().itemOf(telegramTab) != nullptr; });
  // Blocks until the tab change has finished, so the chats read below belong to the new filter.
  QCoro::waitFor(chats->state().splitInboxes().selectFilterTab(telegramTab));
  waitFor([&] {
    // The list is gathered afresh at each try and holds Telegram's chats alone, so `shown` need
    // not check the messenger.
    std::vector<std::shared_ptr<core::UnifiedDialogEntity>> telegram;
    for (const auto& dialog : chats->state().chats().filteredChats())
      if (dialog->messengerId() == core::MessengerId::telegram) telegram.push_back(dialog);
    return shown(telegram);
  });
  return scene;
}

const ScreenRegistration chatsPageTelegram("chats_page_telegram", [](const QString& scratch) {
  return telegramTab(scratch, [](const auto& dialogs) {
    // A chat without a preview does not count, so the picture waits for three chats with formatted
    // previews.
    return std::ranges::count_if(dialogs, [](const auto& dialog) {
             return dialog->lastMessagePreview() && dialog->lastMessagePreview()->hasSpanBuilder();
           }) >= 3;
  });
});

// The same rows named by the app's people and group records, with Telegram's photos downloaded.
const ScreenRegistration chatsListTelegram("chats_list_telegram", [](const QString& scratch) {
  return telegramTab(scratch, [](const auto& dialogs) {
    // Photos and previews are counted apart: three chats with a photo and three others with a
    // preview are enough.
    const auto pictured = std::ranges::count_if(
        dialogs, [](const auto& dialog) { return dialog->primaryInfo()->avatar().has_value(); });
    const auto previewed = std::ranges::count_if(dialogs, [](const auto& dialog) {
      return dialog->lastMessagePreview() && dialog->lastMessagePreview()->hasSpanBuilder();
    });
    return pictured >= 3 && previewed >= 3;
  });
});

// The seed's first Telegram chat, which holds a message of every kind, open in the chat page
// with its rows built; with `scope`, the app's scope is put there.
std::pair<std::unique_ptr<QWidget>, telegram::TelegramChatView*> telegramChat(
    const QString& scratch, app::RootDependency** scope = nullptr) {
  // The search stops at the seed's first Telegram entry, the one the chat is later recognised by.
  SeedDialog first;
  for (const auto& dialog : loadSeed(defaultSeedPath()))
    if (dialog.messenger == core::MessengerId::telegram) {
      first = dialog;
      break;
    }
  // The chat is matched by title and preview text, as the seed has them. Either may still be
  // missing while chats load, hence the null checks before the comparison.
  const auto isFirst = [&first](const std::shared_ptr<core::UnifiedDialogEntity>& dialog) {
    const auto& info = dialog->primaryInfo();
    const auto& preview = dialog->lastMessagePreview();
    return info && info->title() == first.title && preview && preview->messageText() == first.preview;
  };
  // The predicates refer to local variables. That works because telegramTab() does its waiting
  // before it returns.
  auto scene = telegramTab(
      scratch, [&](const auto& dialogs) { return std::ranges::any_of(dialogs, isFirst); }, scope);
  auto* chats = scene->findChild<inbox::ChatsView*>();
  const auto& listed = chats->state().chats().filteredChats();
  // The position is counted in the whole filtered list, which is what focusIndex() works on. The
  // wait above has made sure the chat is there; as the third entry it would give 2.
  const auto index = std::ranges::find_if(listed, isFirst) - listed.begin();
  chats->state().focusing().focusIndex(int(index));
  telegram::TelegramChatPage* page = nullptr;
  waitFor([&] {
    // Until the chat opens, the pane can be absent or of another kind, and both casts then give
    // null. The page is looked up anew each time, so an earlier one is not kept.
    auto* pane = dynamic_cast<conversation::ChatView*>(chats->chatPane());
    page = pane ? qobject_cast<telegram::TelegramChatPage*>(pane->chatWidget().page()) : nullptr;
    if (!page) return false;
    auto& view = page->view();
    auto* state = view.wm().messagesState();
    // Twelve loaded messages alone are not enough: more than eight rows must also be built, or the
    // list could be pictured half empty.
    return state && state->items().size() >= 12 && view.wm().chat() && view.list() &&
           view.list()->builtRowCount() > 8;
  });
  // The view belongs to the scene's widget tree, so its pointer is good only while the caller
  // keeps the scene.
  return {std::move(scene), &page->view()};
}

const ScreenRegistration telegramChatScreen("telegram_chat", [](const QString& scratch) {
  return telegramChat(scratch).first;
});
const ScreenRegistration spellingCard("telegram_chat_spelling_card", [](const QString& scratch) {
  auto scene = telegramChat(scratch).first;
  auto* chats = scene->findChild<inbox::ChatsView*>();
  // The editor is found again at each call, with null as the answer while no Telegram page is
  // open.
  openSpellingCard(*scene, [chats]() -> QPlainTextEdit* {
    auto* pane = dynamic_cast<conversation::ChatView*>(chats->chatPane());
    auto* page = pane ? qobject_cast<telegram::TelegramChatPage*>(pane->chatWidget().page()) : nullptr;
    return page ? page->view().editor() : nullptr;
  });
  return scene;
});

// A reply to the photo with two files waiting to go along.
const ScreenRegistration replyAttachments("telegram_chat_reply_attachments", [](const QString& scratch) {
  auto [scene, view] = telegramChat(scratch);
  // Walks through the loaded messages and picks the photo by its content type, so no message id
  // from the seed is needed here.
  for (const auto& state : view->wm().messagesState()->items())
    if (state->value()["content"]["@type"] == "messagePhoto")
      QCoro::waitFor(view->wm().onSelectedMessageToReply(state));
  QImage picture(320, 200, QImage::Format_RGB32);
  picture.fill(QColor(90, 140, 200));
  // Attachments are passed by path, so both files are written to the scratch folder first.
  const QString photo = scratch + "/ridge.png";
  picture.save(photo);
  const QString notes = scratch + "/Packing list.txt";
  QFile file(notes);
  if (file.open(QIODevice::WriteOnly)) file.write("Tent, stove, two maps");
  // Closing writes out what is still buffered, so the file is complete before it is attached.
  file.close();
  view->wm().addAttachment(conversation::InputMediaFile{photo});
  view->wm().addAttachment(conversation::InputMediaFile{notes});
  view->editor()->setPlainText("This one, and the list for Saturday");
  // The reply tile and the attachment strip must both exist before the scene is handed over.
  waitFor([&] { return view->replyTile() && view->attachmentStrip(); });
  // A name from a structured binding is not moved on return by itself, and a unique_ptr cannot be
  // copied.
  return std::move(scene);
});

// Composing for later, with the chat's scheduled messages shown above the input.
const ScreenRegistration sendLater("telegram_chat_send_later", [](const QString& scratch) {
  app::RootDependency* scope = nullptr;
  // Fills `scope` while the app is built, so it can be used as soon as this call returns.
  auto [scene, view] = telegramChat(scratch, &scope);
  view->editor()->setPlainText("Happy birthday! Have a great day");
  // Asks for a send one day from now if no reply comes. The event carries this chat's id, which
  // ties it to the open chat.
  scope->base().appEvents().sendEvent(core::EnableSendLaterMessageMode(
      QDateTime::currentDateTime().addDays(1), core::SendLaterMessageType::ifNoReply,
      view->wm().dialogId()));
  view->wm().visibility().set(true);
  // Ends once the view has taken on the mode, so the scene is not returned with the ordinary
  // input.
  waitFor([&] { return view->wm().sendLaterMode().has_value(); });
  return std::move(scene);
});

}  // namespace
}  // namespace lumra::testing
