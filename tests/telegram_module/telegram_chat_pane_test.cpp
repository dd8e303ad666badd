/*
 * Runs the home screen over a real Telegram module whose engine plays a scripted account, and
 * opens its one chat in the real chat page. The test leaves the account in three ways while that
 * page is open with a draft, signs in again and opens the chat once more. It checks that the old
 * page is destroyed and that the new page reads the message list of the repository now in use.
 * Nearly everything happens asynchronously, so the helpers poll the module, the chat list and the
 * page until they reach the wanted state.
 */
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include "conversation/chat/chat_view.h"
#include "conversation/conversation_fixture.h"
#include "core/onboarding/onboarding_repository.h"
#include "dialogs_fixture.h"
#include "features/last_searched_chats/last_searched_chats_sqlite_ds.h"
#include "features/split_inboxes/important_split_inbox_sqlite_ds.h"
#include "features/split_inboxes/split_inbox_sqlite_ds.h"
#include "inbox/chats/chats_view.h"
#include "platform/window/window_chrome.h"
#include "telegram/engine/accounts/current_account.h"
#include "telegram/engine/accounts/tdlib_multi_manager.h"
#include "telegram/module/chat/telegram_chat_page_registration.h"
#include "telegram/module/chat/telegram_chat_view.h"
#include "telegram/module/send_later/tg_send_later_repository.h"
#include "telegram_test_support.h"
#include "testing/fake_tdjson/scripted_account.h"

namespace lumra::telegram {
namespace {

using namespace std::chrono_literals;
using testing::await;
using testing::waitUntil;

// The home screen over the Telegram module on the scripted account (one chat, with a message
// scheduled), its chats opening in the real chat page with the Telegram page in it.
class TelegramChatPaneTest : public testing::TgModuleTest {
 protected:
  // The stores open first because the module's factory takes its dialogs repository from them. The
  // script has to be set before the aggregator starts the module, and the chat must be listed
  // before its id can be read and the page built.
  void SetUp() override {
    stores.open();
    makeModule(
        testing::fakeTdjsonPath(),
        [this](ProvidersOf providers) {
          return std::unique_ptr<core::DialogsRepository<core::UnifiedDialogEntity>>(
              stores.repository(AccountSources::of(std::move(providers))));
        },
        scheduledMessages);
    const std::vector<testing::SeedDialog> seed{{.messenger = core::MessengerId::telegram,
                                                 .id = "1",
                                                 .title = "Ann Ek",
                                                 .preview = "See you there",
                                                 .minutesAgo = 5,
                                                 .scheduled = {{.text = "Happy birthday!"}}}};
    testing::FakeTdjson::play(testing::scriptedAccount(seed, false).toStdString());
    aggregator->init();
    waitUntilListed();
    chatId = aggregator->dialogs().value()->front()->id();
    showPage();
  }

  // The window goes first, with the chat pages in it, while the services and repositories they
  // refer to still exist. The stores close last, once the module that uses a repository from them
  // has been torn down.
  void TearDown() override {
    window.reset();
    conversation.chatPages.unregisterPage(core::MessengerId::telegram);
    important.reset();
    splitInboxes->dispose();
    TgModuleTest::TearDown();
    stores.close();
  }

  // Builds the services from the inside out: the conversation, the Telegram page registration, the
  // inbox repositories, then the chats page that takes references to them. It runs once, at the
  // end of SetUp.
  void showPage() {
    conversationServices.emplace(conversation.servicesOver(*aggregator, stores.participants));
    registerTelegramChatPage(
        conversation.chatPages, *conversationServices,
        [this]() -> std::optional<TelegramChatServices> {
          // The repositories are looked up each time this function is called, not when the page is
          // registered. A log-out may replace them, and a page opened afterwards must get the new
          // ones. When either is missing or of another type, no services are given.
          auto* dialogs = dynamic_cast<TgDialogsRepository*>(module->dialogsRepository());
          auto* sendLater = dynamic_cast<TgSendLaterRepository*>(module->sendLaterRepository());
          if (!dialogs || !sendLater) return std::nullopt;
          return TelegramChatServices{*conversationServices,
                                      *dialogs,
                                      module->participantsRepository(),
                                      *sendLater,
                                      module->messageTypeUtils(),
                                      handOff,
                                      module->logger(),
                                      conversation.clock,
                                      {}};
        });
    auto& db = conversation.database.db();
    splitInboxes = std::make_unique<features::SplitInboxesRepository>(
        *conversation.analytics.analytics, conversation.appEvents,
        std::make_unique<features::SplitInboxSqliteDs>(db));
    important = std::make_unique<features::ImportantSplitInboxRepository>(
        *aggregator,
        std::make_unique<features::ImportantSplitInboxSqliteDs>(db, conversation.preferences));
    lastSearched = std::make_unique<features::LastSearchedChatsRepository>(
        std::make_unique<features::LastSearchedChatsSqliteDs>(db));
    services = std::make_unique<inbox::ChatsPageServices>(inbox::ChatsPageServices{
        .aggregator = *aggregator,
        .appEvents = conversation.appEvents,
        .analytics = *conversation.analytics.analytics,
        .splitInboxes = *splitInboxes,
        .importantSplitInbox = *important,
        .onboarding = onboarding,
        .lastSearchedChats = *lastSearched,
        .windowChrome = chrome,
        .datePatterns = {.shortDate = "MMM d", .time = "h:mm a"},
        .chatView =
            [this](QWidget* pane, auto dialog, bool focusMode) {
              // The new chat view is a child of the pane it is given, so Qt's parent ownership
              // deletes it.
              return new conversation::ChatView(*conversationServices, std::move(dialog), focusMode,
                                                pane);
            },
    });
    window = std::make_unique<QWidget>();
    window->resize(1200, 800);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    view = new inbox::ChatsView(*services, window.get());
    layout->addWidget(view);
    window->show();
    window->activateWindow();
    // A key sent to the window later reaches the focused editor only in an active window. A failed
    // assertion leaves just this function, which is harmless as nothing follows it in SetUp.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  void waitUntilListed() {
    // Being ready is not enough: the scripted chat may be listed later, and callers read the first
    // dialog without checking for one.
    waitUntil([&] {
      return module->status().value() == core::ChatModuleStatus::ready &&
             aggregator->dialogs().value()->size() == 1;
    });
  }

  // The Telegram page of the open chat; null while none is shown.
  TelegramChatView* page() const {
    auto* pane = view->chatPane();
    return pane ? pane->findChild<TelegramChatView*>() : nullptr;
  }

  // Opens the chat as the palette does and waits for its page and its messages.
  TelegramChatView& open() {
    // Sending the event leaves the page to be built later, so the wait looks the page up anew on
    // every poll instead of keeping a pointer from before. It ends once the page is visible and
    // its list holds a message, so callers can read both at once.
    conversation.appEvents.sendEvent(core::FocusChat(chatId));
    TelegramChatView* shown = nullptr;
    waitUntil([&] {
      shown = page();
      return shown && shown->isVisible() && shown->wm().messagesState() &&
             !shown->wm().messagesState()->items().empty();
    });
    return *shown;
  }

  // The fresh account's sign-in: the QR code is scanned at once, then the password.
  void signIn() {
    // Asking for the authorization throws while no account runs, as happens between two accounts.
    // That counts as not there yet, so the wait goes on until the password is asked for.
    waitUntil([&] {
      try {
        return std::holds_alternative<AuthorizationStateWaitingPassword>(auth().state());
      } catch (const std::exception&) {
        return false;  // no account runs yet
      }
    });
    EXPECT_TRUE(await(auth().setPassword("hunter2")));
    waitUntilListed();
  }

  // Telegram ends the session from its side (a sign-out on another device): the module follows
  // the engine to a fresh database 0 that waits for a sign-in, the old chats gone.
  void logOutFromTelegram() {
    // The id is taken before the log-out because the current account changes under it. The wait
    // needs all of these: another client, known to the manager, on database 0, and a module that
    // reports being signed out. The lookup can give null between two accounts, hence the check
    // before it is used.
    const int clientId = CurrentAccount::instance().state();
    testing::FakeTdjson::logOut(clientId);
    waitUntil([&] {
      const int current = CurrentAccount::instance().state();
      auto* account = TdlibMultiManager::instance().fromClientId(current);
      return current != clientId && account && account->databaseId() == 0 &&
             module->status().value() == core::ChatModuleStatus::unauthorized;
    });
    EXPECT_EQ(TdlibMultiManager::instance().fromClientId(clientId), nullptr);
    EXPECT_TRUE(aggregator->dialogs().value()->empty());
  }

  // Waits for the focus before typing, so that a key sent through the window afterwards goes to
  // this editor. The text is inserted as an edit and does not replace what is there.
  void type(TelegramChatView& into, const QString& text) {
    into.editor()->setFocus();
    waitUntil([&] { return into.editor()->hasFocus(); });
    into.editor()->insertPlainText(text);
  }

  // Looks through the loaded messages for a text message with exactly this text. Missing fields
  // fall back to empty values, so messages of other kinds are passed over instead of throwing.
  static bool shows(TelegramChatView& shown, const std::string& text) {
    auto* state = shown.wm().messagesState();
    if (!state) return false;
    for (const auto& message : state->items()) {
      const auto content = message->value().value("content", nlohmann::json::object());
      if (content.value("@type", "") == "messageText" &&
          content.value("text", nlohmann::json::object()).value("text", "") == text)
        return true;
    }
    return false;
  }

  testing::DialogsStores stores;
  testing::ConversationFixture conversation;
  std::optional<conversation::ConversationServices> conversationServices;
  core::SendLaterModeHandOff handOff{conversation.appEvents};
  core::OnboardingRepository onboarding{conversation.preferences};
  platform::RecordedWindowChrome chrome;
  std::unique_ptr<features::SplitInboxesRepository> splitInboxes;
  std::unique_ptr<features::ImportantSplitInboxRepository> important;
  std::unique_ptr<features::LastSearchedChatsRepository> lastSearched;
  std::unique_ptr<inbox::ChatsPageServices> services;
  std::unique_ptr<QWidget> window;
  inbox::ChatsView* view = nullptr;
  // Only a starting value; SetUp replaces it with the id of the listed chat.
  core::UnifiedObjectId chatId = core::TelegramObjectId(0);
};

// Each frees the chat's lists while its page is open with a draft waiting; the app's log-out
// also replaces the repositories.
TEST_F(TelegramChatPaneTest, AfterALogOutOrAClosedAccountTheChatOpensInANewPageOverTheNewLists) {
  // Three ways for the account to end: through the app, by a closed state handed straight to the
  // module, and from Telegram's side. The loop runs them in sequence on one window, each starting
  // from the sign-in that ended the one before.
  const struct {
    const char* name;
    std::function<void()> leave;
  } cases[] = {
      {"log-out", [this] { await(aggregator->logout(), 30s); }},
      {"closed", [this] { module->onAuthStateChanged(AuthorizationStateClosed{}); }},
      {"logged out by Telegram", [this] { logOutFromTelegram(); }},
  };
  for (const auto& [name, leave] : cases) {
    SCOPED_TRACE(name);
    auto& before = open();
    auto* chatPage = dynamic_cast<conversation::ChatView*>(view->chatPane());
    ASSERT_NE(chatPage, nullptr);
    // The icon shows once the scripted scheduled message is known. The click opens the scheduled
    // messages, so the old page holds that list as well as the normal one when the account goes.
    waitUntil([&] { return chatPage->scheduledMessagesIcon().isVisible(); });
    QTest::mouseClick(&chatPage->scheduledMessagesIcon(), Qt::LeftButton);
    ASSERT_TRUE(before.wm().visibility().value());
    type(before, "half");
    // A QPointer turns null when its object is destroyed, which lets the test ask about the old
    // page afterwards without touching freed memory.
    const QPointer<TelegramChatView> old = &before;

    leave();
    signIn();
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(view->startView().isVisible());

    auto& after = open();
    auto& dialogs = dynamic_cast<TgDialogsRepository&>(*module->dialogsRepository());
    const auto chat = chatId.as<core::TelegramObjectId>().nativeValue();
    // Compares addresses: the new page must use the very list that the current repository holds,
    // not one with equal content left from before.
    EXPECT_EQ(after.wm().messagesState(), &dialogs.getMessagesState(chat));
    // The name of the case makes the text different each time, so a message from an earlier round
    // cannot satisfy the wait below.
    const std::string text = std::string("sent after the ") + name;
    type(after, QString::fromStdString(text));
    // Sent to the window and not to the editor, so the key also proves that the focus is in the
    // new page.
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    waitUntil([&] { return shows(after, text); });
  }
}

}  // namespace
}  // namespace lumra::telegram
