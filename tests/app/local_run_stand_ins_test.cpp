#include <QClipboard>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <map>

#include "conversation/message_list/message_list_view.h"
#include "conversation/messages/author/message_author_title.h"
#include "conversation/messages/menu/message_menu_popup.h"
#include "conversation/messages/message_text.h"
#include "core/clipboard/clipboard_media_data.h"
#include "core/clipboard/clipboard_repository.h"
#include "core/db/connection.h"
#include "core/logging/cached_output.h"
#include "core/scope/base_dependency.h"
#include "core/ui/menu.h"
#include "inbox/chats/chat_pane.h"
#include "support/outside_text.h"
#include "telegram/module/chat/telegram_chat_view.h"
#include "telegram/module/message/content/photo_message_content.h"
#include "testing/fake_tdjson/scripted_account.h"
#include "testing/local_run/whatsapp_account.h"
#include "testing/messages_fixture/messages_fixture.h"
#include "whatsapp/login/whatsapp_login_view.h"

namespace lumra::app {
namespace {

using core::MessengerId;

// The local run's stand-ins as a new user meets them: iMessage over the run's fixture Messages
// database, WhatsApp over the fake page, with the browser's profile in the test's cache folder.
class LocalRunStandInsTest : public LocalRunTest {
 protected:
  LocalRunStandInsTest() {
    qputenv("XDG_CACHE_HOME", scopes.dir.file("cache").toUtf8());
    database = useLocalRunMessages().toStdString();
  }
  ~LocalRunStandInsTest() override {
    lumra.reset();
    qunsetenv("XDG_CACHE_HOME");
    qunsetenv("LUMRA_MESSAGES_FOLDER");
  }

  // Waits as waitUntil does, naming the line that waited in vain.
  static void waitFor(const std::function<bool()>& done, std::chrono::milliseconds deadline = 10s,
                      std::source_location where = std::source_location::current()) {
    if (!eventually(done, deadline))
      throw std::runtime_error("waited in vain at line " + std::to_string(where.line()));
  }

  std::shared_ptr<testing::LocalWhatsapp> whatsapp(
      std::chrono::milliseconds pairAfter = 0ms,
      testing::LocalWhatsapp::PairingClock clock = testing::LocalWhatsapp::PairingClock::fromPage) {
    return std::make_shared<testing::LocalWhatsapp>(
        seed, pairAfter, testing::LocalWhatsapp::BrowserDownload::whole, clock);
  }

  // Telegram as scripts/run plays it: the real module over the scripted TDLib.
  static testing::LocalTelegram telegram() {
    return {.library = QStringLiteral(LUMRA_FAKE_TDJSON_PATH)};
  }

  // Keys go where the window sends them: to the focus holder, else the window itself.
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : &window(), key, modifiers);
  }

  inbox::QuickSetupView* quickSetup() { return findWidget<inbox::QuickSetupView>(app()); }
  // The first sign-in up to the quick setup, whose Messages folder card is granted.
  void signInToQuickSetup() {
    ASSERT_TRUE(shows(routes::kAuthRoute));
    findWidget<core::GoogleSignInButton>(app())->click();
    waitFor([&] { return quickSetup() != nullptr && quickSetup()->isVisible(); }, 60s);
    auto* folder = quickSetup()->imessageStep()->cards().at(1);
    QTest::mouseClick(folder, Qt::LeftButton);
    waitFor([&] { return folder->granted(); }, 30s);
  }
  void startUsingLumra() {
    for (auto* button : quickSetup()->findChildren<QAbstractButton*>())
      if (button->text() == "Start using Lumra") QTest::mouseClick(button, Qt::LeftButton);
    waitForChats();
    refocusWindow();
  }

  core::ChatModuleStatus status(MessengerId messenger) {
    return scope().chatModulesAggregator->getModuleByMessengerId(messenger)->status().value();
  }
  bool ready(MessengerId messenger) { return status(messenger) == core::ChatModuleStatus::ready; }

  // The merged dialog of `messenger` titled `title` that comes first in the list's order.
  inbox::DialogPtr dialog(MessengerId messenger, const QString& title) {
    const auto& dialogs = scope().chatModulesAggregator->dialogs().value();
    if (!dialogs) return nullptr;
    inbox::DialogPtr found;
    for (const auto& dialog : *dialogs)
      if (dialog->messengerId() == messenger && dialog->primaryInfo()->title() == title &&
          (!found || dialog->date() > found->date()))
        found = dialog;
    return found;
  }
  int rowOf(const core::UnifiedObjectId& id) {
    auto& model = chats().chatsList().chatsModel();
    for (int row = 0; row < model.rowCount(); ++row)
      if (model.dialogAt(row)->id() == id) return row;
    return -1;
  }
  // The chat's row in the shown tab, scrolled into view. The list loads a page of rows as its
  // end comes into view: a chat listed after the rows loaded so far is found by scrolling down,
  // as a user would.
  QModelIndex rowIndex(MessengerId messenger, const QString& title,
                       std::chrono::milliseconds deadline) {
    auto& list = chats().chatsList();
    waitFor(
        [&] {
          const auto found = dialog(messenger, title);
          if (found && rowOf(found->id()) >= 0) return true;
          if (found) list.scrollToBottom();
          return false;
        },
        deadline);
    const auto index = list.chatsModel().index(rowOf(dialog(messenger, title)->id()));
    list.scrollTo(index);
    return index;
  }
  // A click on the chat's row in the shown tab: the right pane shows its page.
  void openChat(MessengerId messenger, const QString& title) {
    const auto index = rowIndex(messenger, title, 120s);
    const auto id = dialog(messenger, title)->id();
    auto& list = chats().chatsList();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(index).center());
    waitFor([&] {
      const auto& focused = chats().state().focusing().focusedDialog().value();
      return focused && focused->id() == id && messageList() && messageList()->isVisible();
    });
  }
  // The personal chats' tab.
  void openPersonalTab() {
    for (auto* item : chats().tabBar().items())
      if (item->labelText() == "Personal") QTest::mouseClick(item, Qt::LeftButton);
    waitFor([&] {
      auto& model = chats().chatsList().chatsModel();
      return model.rowCount() > 0 && !model.dialogAt(0)->isGroup();
    });
  }
  // The chat's row menu, opened by a right click on its row in the shown tab.
  core::ui::MenuPanel* openRowMenu(MessengerId messenger, const QString& title) {
    const auto index = rowIndex(messenger, title, 60s);
    auto& list = chats().chatsList();
    // What the platform makes of a right click there.
    const QPoint at = list.visualRect(index).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(list.viewport(), &click);
    waitFor([&] { return findWidget<core::ui::MenuPanel>(&window()) != nullptr; });
    return findWidget<core::ui::MenuPanel>(&window());
  }
  void chooseFromMenu(core::ui::MenuPanel* menu, const QString& label) {
    QStringList labels;
    for (const auto& item : menu->items()) labels << item.label;
    ASSERT_TRUE(labels.contains(label)) << labels.join(", ").toStdString();
    QTest::mouseClick(window().windowHandle(), Qt::LeftButton, {},
                      menu->mapTo(&window(), menu->itemRect(int(labels.indexOf(label))).center()));
  }
  conversation::MessageListView* messageList() {
    return chats().chatPane() ? findWidget<conversation::MessageListView>(chats().chatPane())
                              : nullptr;
  }
  // The message texts on screen in the open chat.
  QStringList shownTexts() {
    QStringList texts;
    auto* list = messageList();
    if (!list) return texts;
    for (auto* text : list->viewport()->findChildren<conversation::MessageText*>())
      if (text->isVisible() && text->visibleRegion().intersects(list->viewport()->rect()))
        texts << text->messageText();
    return texts;
  }
  // Enter takes the keyboard into the open chat's message input.
  void enterInput() {
    refocusWindow();
    press(Qt::Key_Return);
    waitFor([&] {
      auto* input = QApplication::focusWidget();
      return input && chats().chatPane()->isAncestorOf(input);
    });
  }
  // Enter there sends.
  void send(const QString& text) {
    enterInput();
    QTest::keyClicks(QApplication::focusWidget(), text);
    press(Qt::Key_Return);
  }

  std::vector<testing::SeedDialog> seed = testing::loadSeed(testing::defaultSeedPath());
  std::string database;
};

TEST_F(LocalRunStandInsTest, TheQuickSetupsWhatsappEntryShowsTheQrCodeThenTheAccount) {
  start(whatsapp(1s, testing::LocalWhatsapp::PairingClock::fromQrShown));
  ASSERT_NO_FATAL_FAILURE(signInToQuickSetup());
  waitFor(
      [&] {
        return status(MessengerId::whatsapp) == core::ChatModuleStatus::unauthorized ||
               ready(MessengerId::whatsapp);
      },
      120s);
  ASSERT_EQ(status(MessengerId::whatsapp), core::ChatModuleStatus::unauthorized);
  // A new user reads the screen a while before opening the entry; nothing pairs meanwhile.
  EXPECT_FALSE(eventually([&] { return ready(MessengerId::whatsapp); }, 3s));

  auto* entry = quickSetup()->headers().at(1);
  QTest::mouseClick(entry, Qt::LeftButton);
  auto* login = findWidget<whatsapp::WhatsappLoginView>(quickSetup());
  ASSERT_NE(login, nullptr);
  waitFor([&] {
    auto* qr = findWidget<core::ui::QrCodeView>(login);
    return qr && qr->isVisible();
  });
  waitFor([&] { return login->wm().account().has_value(); }, 60s);
  EXPECT_EQ(login->wm().account()->wid.user.value_or(QString()), "4917600000000");
  startUsingLumra();
}

TEST_F(LocalRunStandInsTest, AWhatsappGroupsOwnRowsCarryTheAccountsName) {
  start(whatsapp());
  ASSERT_NO_FATAL_FAILURE(signInToQuickSetup());
  startUsingLumra();
  waitFor([&] { return ready(MessengerId::whatsapp); }, 120s);
  openGroupsTab();
  openChat(MessengerId::whatsapp, "Study group");

  auto authors = [&] {
    QStringList names;
    for (auto* title : messageList()->findChildren<conversation::MessageAuthorTitle*>())
      names << title->shownText();
    return names;
  };
  EXPECT_TRUE(eventually(
      [&] {
        return !authors().contains(conversation::MessageAuthorTitle::kLoading) &&
               authors().contains("Fake Me");
      },
      30s))
      << authors().join(", ").toStdString();
  const auto unavailable = scope().base().cachedOutput.entries().filter(
      QRegularExpression("contact .*@c.us.* unavailable"));
  EXPECT_TRUE(unavailable.isEmpty()) << unavailable.join('\n').toStdString();
}

// A WhatsApp page that cannot be built shows the error in its place, as written: an error may
// quote the dialog's id.
TEST_F(LocalRunStandInsTest, AWhatsappPageThatCannotBeBuiltShowsItsErrorAsWritten) {
  start(whatsapp(1h));
  ASSERT_NO_FATAL_FAILURE(signInToQuickSetup());
  startUsingLumra();
  const auto* page = scope().chatPageRegistry->find(MessengerId::whatsapp);
  ASSERT_TRUE(page);
  QWidget host;
  auto* failed = qobject_cast<QLabel*>((*page)(&host, "<b>chat</b>-1", true, nullptr));
  ASSERT_TRUE(failed);
  EXPECT_EQ(testing::shownText(*failed), "Decoder for <b>chat</b> is not registered");
}

// A tapback placed from the message's menu is written as the Messages app writes it, quoting
// the message, whose text the database holds only in its archived body.
TEST_F(LocalRunStandInsTest, AnImessageTapbackRowQuotesItsMessage) {
  start();
  ASSERT_NO_FATAL_FAILURE(signInToQuickSetup());
  startUsingLumra();
  waitFor([&] { return ready(MessengerId::imessage); }, 120s);
  openChat(MessengerId::imessage, "Maya Fischer");
  const QString quoted = "Perfect, I'll book a table";
  conversation::MessageText* text = nullptr;
  waitFor([&] {
    for (auto* shown : messageList()->findChildren<conversation::MessageText*>())
      if (shown->messageText() == quoted && shown->isVisible()) text = shown;
    return text != nullptr;
  });
  refocusWindow();
  QTest::mouseClick(text, Qt::RightButton);
  conversation::MessageMenuPopup* menu = nullptr;
  waitFor([&] {
    for (auto* widget : QApplication::allWidgets())
      if (auto* popup = dynamic_cast<conversation::MessageMenuPopup*>(widget))
        if (popup->isVisible() && popup->reactionBar()) menu = popup;
    return menu != nullptr;
  });
  QTest::mouseClick(menu->reactionBar()->findChildren<QAbstractButton*>().at(0), Qt::LeftButton);

  const auto tapbacks = [&] {
    auto db = core::db::Connection::open(database, core::db::OpenMode::readOnly);
    auto rows = db.query(
        "SELECT m.text FROM message m JOIN chat_message_join j ON j.message_id = m.ROWID "
        "JOIN chat c ON c.ROWID = j.chat_id WHERE c.guid = ? AND m.associated_message_type >= 2000",
        std::string("iMessage;-;+14155550142"));
    QStringList texts;
    while (rows.step()) texts << rows.get<QString>(0);
    return texts;
  };
  waitFor([&] { return !tapbacks().isEmpty(); }, 30s);
  EXPECT_TRUE(tapbacks().first().endsWith(QStringLiteral("“") + quoted + "”"))
      << tapbacks().first().toStdString();
}

// A restart plays the same account: the user's send is there, and every message keeps its date.
TEST_F(LocalRunStandInsTest, AWhatsappSendAndTheSeededDatesOutliveARestart) {
  start(whatsapp());
  ASSERT_NO_FATAL_FAILURE(signInToQuickSetup());
  startUsingLumra();
  waitFor([&] { return ready(MessengerId::whatsapp); }, 120s);
  const QString sentTo = "Elif Lind";
  const QString untouched = "Diego Torres";
  waitFor([&] { return dialog(MessengerId::whatsapp, untouched) != nullptr; }, 60s);
  const auto seededDate = dialog(MessengerId::whatsapp, untouched)->lastMessagePreview()->date();
  openChat(MessengerId::whatsapp, sentTo);
  send("Back from the trip");
  const auto previews = [&](const QString& text) {
    const auto found = dialog(MessengerId::whatsapp, sentTo);
    return found && found->lastMessagePreview() &&
           found->lastMessagePreview()->messageText() == text;
  };
  waitFor([&] { return previews("Back from the trip"); }, 60s);

  lumra.reset();
  start(whatsapp(1h));
  waitForChats();
  waitFor([&] { return ready(MessengerId::whatsapp); }, 120s);
  EXPECT_TRUE(eventually([&] { return previews("Back from the trip"); }, 60s));
  waitFor([&] { return dialog(MessengerId::whatsapp, untouched) != nullptr; }, 60s);
  EXPECT_EQ(dialog(MessengerId::whatsapp, untouched)->lastMessagePreview()->date(), seededDate);
}

// A restart of the local run plays the same Telegram account: a pasted picture and a text the user
// sent are there, a seeded message keeps its date, a read chat stays read, an unmuted one
// unmuted and one muted here muted.
TEST_F(LocalRunStandInsTest, TelegramSendsReadsMuteChangesAndTheSeededDatesOutliveARestart) {
  start(nullptr, telegram());
  ASSERT_NO_FATAL_FAILURE(signInToQuickSetup());
  startUsingLumra();
  waitFor([&] { return ready(MessengerId::telegram); }, 120s);
  // The seed mutes the unread chat.
  const QString sentTo = "Nora Nilsen", untouched = "Olaf Costa", unread = "Karim Haddad";
  // On Telegram's default settings, as the seed's unmuted chats are.
  const QString muted = "Ines Keller";
  waitFor([&] { return dialog(MessengerId::telegram, untouched) != nullptr; }, 60s);
  const auto seededDate = dialog(MessengerId::telegram, untouched)->lastMessagePreview()->date();

  const auto menuChoice = [&](const QString& title, const QString& label) {
    refocusWindow();
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(openRowMenu(MessengerId::telegram, title), label));
    waitFor([&] { return findWidget<core::ui::MenuPanel>(&window()) == nullptr; });
  };
  // A chat is read once its messages are there.
  openChat(MessengerId::telegram, unread);
  waitFor([&] { return messageList() && !shownTexts().isEmpty(); });
  ASSERT_GT(dialog(MessengerId::telegram, unread)->unreadCount().value_or(0), 0);
  ASSERT_NO_FATAL_FAILURE(menuChoice(unread, "Mark as Read"));
  waitFor([&] { return dialog(MessengerId::telegram, unread)->unreadCount().value_or(0) == 0; });
  ASSERT_NO_FATAL_FAILURE(menuChoice(unread, "Unmute"));
  waitFor([&] { return !dialog(MessengerId::telegram, unread)->isMuted(); });
  ASSERT_NO_FATAL_FAILURE(menuChoice(muted, "Mute"));
  waitFor([&] { return dialog(MessengerId::telegram, muted)->isMuted(); });

  openChat(MessengerId::telegram, sentTo);
  // The chat holds photos of its own already.
  const auto photos = [&] {
    auto* list = messageList();
    return list ? list->findChildren<telegram::PhotoMessageContent*>().size() : 0;
  };
  waitFor([&] { return messageList() && !shownTexts().isEmpty(); });
  const auto seededPhotos = photos();
  QImage picture(120, 80, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  auto* data = new QMimeData;
  data->setImageData(picture);
  QGuiApplication::clipboard()->setMimeData(data);
  waitFor([&] {
    return dynamic_cast<const core::ClipboardImageData*>(
               scope().base().clipboardRepository->latest().get()) != nullptr;
  });
  // In the chat's input ⌘V attaches the picture, Enter sends it. When a starved machine keeps
  // the app silent, the Telegram client closes itself and with it the chat's page, paste and
  // all: the chat is opened again and the picture pasted again.
  const auto attached = [&] {
    auto* pane = chats().chatPane();
    auto* page = pane ? findWidget<telegram::TelegramChatView>(pane) : nullptr;
    return page && page->attachmentStrip() && page->attachmentStrip()->isVisible();
  };
  do {
    if (!messageList()) openChat(MessengerId::telegram, sentTo);
    enterInput();
    press(Qt::Key_V, kCommandModifier);
    waitFor([&] { return attached() || !messageList(); });
  } while (!attached());
  press(Qt::Key_Return);
  waitFor([&] { return photos() > seededPhotos; }, 30s);
  const auto shownPhotos = photos();
  send("Back from the trip");
  const auto sentLast = [&] {
    const auto found = dialog(MessengerId::telegram, sentTo);
    return found && found->lastMessagePreview() &&
           found->lastMessagePreview()->messageText() == "Back from the trip";
  };
  waitFor(sentLast, 30s);

  lumra.reset();
  QGuiApplication::clipboard()->clear();
  start(nullptr, telegram());
  waitForChats();
  waitFor([&] { return ready(MessengerId::telegram); }, 120s);
  // The history comes from the account as it plays now; the chats' state came before it.
  refocusWindow();
  openChat(MessengerId::telegram, sentTo);
  EXPECT_TRUE(eventually([&] { return photos() == shownPhotos; }, 30s)) << photos();
  EXPECT_TRUE(eventually([&] { return shownTexts().contains("Back from the trip"); }, 30s))
      << shownTexts().join(" | ").toStdString();
  EXPECT_TRUE(sentLast());
  // The other chats may still be coming in on a loaded machine.
  waitFor(
      [&] {
        const auto listed = dialog(MessengerId::telegram, untouched);
        return listed && listed->lastMessagePreview() && dialog(MessengerId::telegram, unread) &&
               dialog(MessengerId::telegram, muted);
      },
      60s);
  EXPECT_EQ(dialog(MessengerId::telegram, untouched)->lastMessagePreview()->date(), seededDate);
  EXPECT_EQ(dialog(MessengerId::telegram, unread)->unreadCount().value_or(0), 0);
  EXPECT_FALSE(dialog(MessengerId::telegram, unread)->isMuted());
  EXPECT_TRUE(dialog(MessengerId::telegram, muted)->isMuted());
}

// Each messenger's long chat opens at its newest message; PageUp, with the list holding the
// keyboard, pages back to its first. One case a messenger: paging 10,000 messages takes minutes
// on a loaded machine.
class LongChatTest : public LocalRunStandInsTest,
                     public ::testing::WithParamInterface<MessengerId> {};

TEST_P(LongChatTest, PagesBackToItsFirstMessage) {
  const auto messenger = GetParam();
  if (messenger == MessengerId::whatsapp)
    start(whatsapp());
  else if (messenger == MessengerId::telegram)
    start(nullptr, telegram());
  else
    start();
  ASSERT_NO_FATAL_FAILURE(signInToQuickSetup());
  startUsingLumra();
  waitFor([&] { return ready(messenger); }, 120s);
  std::vector<testing::SeedDialog> telegramSeed;
  std::ranges::copy_if(seed, std::back_inserter(telegramSeed), [](const auto& dialog) {
    return dialog.messenger == MessengerId::telegram;
  });
  const std::map<MessengerId, std::pair<QString, int>> longChats{
      {MessengerId::imessage,
       {QString::fromStdString(testing::localRunLongChatPerson().name),
        testing::kLocalRunLongChatMessages}},
      {MessengerId::whatsapp, {"Felix Keller", int(testing::kLongChatMessages)}},
      {MessengerId::telegram,
       {telegramSeed.at(testing::kScriptedLongChatIndex).title,
        testing::kScriptedLongChatMessages}}};
  const auto& [title, messages] = longChats.at(messenger);
  // Telegram's long chat is not among the important ones.
  openPersonalTab();
  refocusWindow();
  openChat(messenger, title);
  // Idle, or gone: when a starved machine keeps the app silent, the Telegram client closes
  // itself and with it the chat's page. The list is found afresh at each step.
  const auto settled = [&] {
    auto* list = messageList();
    return !list || list->isIdle();
  };
  // A click gives the list the keyboard, again when the opened chat handed it to its input.
  // (The offscreen platform may leave no window active after a focus change.) A closed page is
  // opened again, from its bottom.
  const auto focusList = [&] {
    if (!messageList()) openChat(messenger, title);
    waitFor(settled, 180s);
    if (!window().isActiveWindow()) refocusWindow();
    auto* list = messageList();
    if (!list) return false;
    if (QApplication::focusWidget() != list)
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    return QApplication::focusWidget() == list;
  };
  const auto first = [&] {
    return std::ranges::any_of(shownTexts(),
                               [](const QString& text) { return text.endsWith(" (1)"); });
  };
  // Each press scrolls a screen; at the top the list pages in older messages first.
  for (int presses = 0; !first(); ++presses) {
    ASSERT_LT(presses, 5000) << "stopped at " << shownTexts().join(" | ").toStdString();
    ASSERT_TRUE(focusList());
    press(Qt::Key_PageUp);
    waitFor(settled, 180s);
  }
  EXPECT_GE(messageList()->layout().count(), messages);
}

INSTANTIATE_TEST_SUITE_P(LocalRunStandIns, LongChatTest,
                         ::testing::Values(MessengerId::imessage, MessengerId::whatsapp,
                                           MessengerId::telegram),
                         [](const auto& info) { return core::enumName(info.param).toStdString(); });

}  // namespace
}  // namespace lumra::app
