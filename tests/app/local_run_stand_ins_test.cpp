#include <QClipboard>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <map>

#include "conversation/attachments/audio_attachment.h"
#include "conversation/attachments/file_image_attachment.h"
#include "conversation/attachments/video_attachment.h"
#include "conversation/chat/scheduled_messages_icon.h"
#include "conversation/message_list/message_list_view.h"
#include "conversation/messages/author/message_author_title.h"
#include "conversation/messages/menu/message_menu_popup.h"
#include "conversation/messages/message_text.h"
#include "conversation/messages/reactions/reaction_badge.h"
#include "conversation/messages/unified_message_widget.h"
#include "conversation/scheduled_message/message_editable_content.h"
#include "conversation/scheduled_message/scheduled_message.h"
#include "conversation/scheduled_message/scheduled_messages_view.h"
#include "conversation/text_fields/message_input_widget.h"
#include "core/clipboard/clipboard_media_data.h"
#include "core/clipboard/clipboard_repository.h"
#include "core/db/connection.h"
#include "core/logging/cached_output.h"
#include "core/scope/base_dependency.h"
#include "core/ui/context_menu.h"
#include "core/ui/menu.h"
#include "imessage/chat_view/imessage_chat_messages_state.h"
#include "inbox/chats/chat_pane.h"
#include "support/outside_text.h"
#include "telegram/engine/providers/messages_provider.h"
#include "telegram/module/chat/telegram_chat_view.h"
#include "telegram/module/message/content/photo_message_content.h"
#include "telegram/module/message/message_reply_header.h"
#include "testing/fake_tdjson/scripted_account.h"
#include "testing/local_run/whatsapp_account.h"
#include "testing/messages_fixture/messages_fixture.h"
#include "whatsapp/login/whatsapp_login_view.h"
#include "whatsapp/module/wa_chat_messages_state.h"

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
  // The app quit and started again on its folder over the scripted Telegram, the chat open.
  void restartIntoTelegramChat(const QString& chat) {
    lumra.reset();
    start(nullptr, telegram());
    waitForChats();
    waitFor([&] { return ready(MessengerId::telegram); }, 120s);
    refocusWindow();
    openChat(MessengerId::telegram, chat);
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

  // The open chat's message rows holding a `T`.
  template <typename T>
  QList<conversation::UnifiedMessageWidget*> rowsWith() {
    QList<conversation::UnifiedMessageWidget*> rows;
    if (auto* list = messageList())
      for (auto* row : list->findChildren<conversation::UnifiedMessageWidget*>())
        if (row->findChild<T*>()) rows << row;
    return rows;
  }
  // The open chat's row whose text is `text`.
  conversation::UnifiedMessageWidget* rowOfText(const QString& text) {
    if (auto* list = messageList())
      for (auto* row : list->findChildren<conversation::UnifiedMessageWidget*>())
        for (auto* shown : row->findChildren<conversation::MessageText*>())
          if (shown->messageText() == text) return row;
    return nullptr;
  }

  // The open chat's scheduled messages, shown by its header's toggle.
  conversation::ScheduledMessagesView* scheduledView() {
    auto* pane = chats().chatPane();
    auto* toggle = pane ? findWidget<conversation::ScheduledMessagesIcon>(pane) : nullptr;
    if (!toggle) return nullptr;
    if (!toggle->isShown()) QTest::mouseClick(toggle, Qt::LeftButton);
    auto* view = findWidget<conversation::ScheduledMessagesView>(pane);
    return view && view->isVisible() ? view : nullptr;
  }
  QStringList scheduledTexts() {
    QStringList texts;
    if (auto* view = scheduledView())
      for (auto* bubble : view->bubbles())
        if (auto* text = bubble->content().text()) texts << text->messageText();
    return texts;
  }
  conversation::ScheduledMessage* scheduled(const QString& text) {
    if (auto* view = scheduledView())
      for (auto* bubble : view->bubbles())
        if (bubble->content().text() && bubble->content().text()->messageText() == text)
          return bubble;
    return nullptr;
  }
  static void choose(conversation::ScheduledMessage& bubble, const QString& label) {
    for (const auto& item : bubble.contextMenu().items())
      if (item.label == label) return item.onSelected();
    FAIL() << "no " << label.toStdString();
  }
  // The send-later mode a palette's "Send Later" hands the open Telegram chat, then `text` sent
  // in it: two days from now.
  void schedule(const QString& title, const QString& text) {
    scope().base().appEvents().sendEvent(core::EnableSendLaterMessageMode(
        QDateTime::currentDateTime().addDays(2), core::SendLaterMessageType::regardless,
        dialog(MessengerId::telegram, title)->id()));
    waitFor([&] {
      auto* page = findWidget<telegram::TelegramChatView>(chats().chatPane());
      return page && page->wm().sendLaterMode().has_value();
    });
    send(text);
    waitFor([&] { return scheduledTexts().contains(text); }, 30s);
  }
  // The chat opened again after another one: its page is made anew.
  void reopen(const QString& title, const QString& other = "Karim Haddad") {
    openChat(MessengerId::telegram, other);
    openChat(MessengerId::telegram, title);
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
  // The chat holds photos of its own already. Each shows its picture once its file is local.
  const auto photos = [&] { return rowsWith<telegram::PhotoMessageContent>().size(); };
  const auto allDrawn = [&] {
    return std::ranges::all_of(rowsWith<telegram::PhotoMessageContent>(), [](auto* row) {
      return row->template findChild<conversation::FileImageAttachment*>() != nullptr;
    });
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
  EXPECT_TRUE(eventually(allDrawn, 30s)) << "the sent photo is drawn";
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
  // The history comes from the account as it plays now; the chats' state came before it.
  restartIntoTelegramChat(sentTo);
  EXPECT_TRUE(eventually([&] { return photos() == shownPhotos && allDrawn(); }, 30s)) << photos();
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

// Telegram's schedule is the user's: a message scheduled, edited or deleted in the run is so on
// reopening the chat, and after a restart.
TEST_F(LocalRunStandInsTest, TelegramScheduledMessagesFollowTheirChangesAndOutliveARestart) {
  start(nullptr, telegram());
  ASSERT_NO_FATAL_FAILURE(signInToQuickSetup());
  startUsingLumra();
  waitFor([&] { return ready(MessengerId::telegram); }, 120s);
  const QString chat = "Nora Nilsen", seeded = "Did you get a chance to sign it?";
  openChat(MessengerId::telegram, chat);
  waitFor([&] { return scheduledTexts().contains(seeded); }, 30s);
  ASSERT_NO_FATAL_FAILURE(schedule(chat, "Pick up the keys"));
  ASSERT_NO_FATAL_FAILURE(schedule(chat, "Bring the signed copy"));
  reopen(chat);
  EXPECT_TRUE(eventually([&] {
    const auto texts = scheduledTexts();
    return texts.contains("Pick up the keys") && texts.contains("Bring the signed copy");
  })) << scheduledTexts().join(" | ").toStdString();

  const auto edit = [&](const QString& from, const QString& to) {
    auto* bubble = scheduled(from);
    ASSERT_TRUE(bubble) << from.toStdString();
    ASSERT_NO_FATAL_FAILURE(choose(*bubble, "Edit"));
    auto& editor = bubble->content().input()->editor();
    editor.selectAll();
    QTest::keyClicks(&editor, to);
    QTest::mouseClick(bubble->saveButton(), Qt::LeftButton);
    waitFor([&] { return !bubble->wm().isEditing().value(); });
  };
  ASSERT_NO_FATAL_FAILURE(edit("Pick up the keys", "Pick up the keys at six"));
  ASSERT_NO_FATAL_FAILURE(edit(seeded, "Did you sign it?"));
  reopen(chat);
  EXPECT_TRUE(eventually([&] {
    const auto texts = scheduledTexts();
    return texts.contains("Pick up the keys at six") && texts.contains("Did you sign it?") &&
           !texts.contains(seeded);
  })) << scheduledTexts().join(" | ").toStdString();

  auto* deleted = scheduled("Pick up the keys at six");
  ASSERT_TRUE(deleted);
  ASSERT_NO_FATAL_FAILURE(choose(*deleted, "Delete"));
  EXPECT_TRUE(eventually([&] { return !scheduledTexts().contains("Pick up the keys at six"); }, 2s))
      << scheduledTexts().join(" | ").toStdString();

  restartIntoTelegramChat(chat);
  EXPECT_TRUE(eventually(
      [&] {
        auto texts = scheduledTexts();
        texts.sort();
        return texts == QStringList{"Bring the signed copy", "Did you sign it?"};
      },
      30s))
      << scheduledTexts().join(" | ").toStdString();
}

// A double-click on a message makes the next send its reply, which quotes it from then on.
TEST_F(LocalRunStandInsTest, ATelegramReplyMadeByDoubleClickQuotesItsMessageAlsoAfterARestart) {
  start(nullptr, telegram());
  ASSERT_NO_FATAL_FAILURE(signInToQuickSetup());
  startUsingLumra();
  waitFor([&] { return ready(MessengerId::telegram); }, 120s);
  const QString chat = "Ines Keller", quoted = "Good night!", reply = "Sleep well";
  openChat(MessengerId::telegram, chat);
  conversation::MessageText* text = nullptr;
  waitFor([&] {
    auto* row = rowOfText(quoted);
    text = row ? row->findChild<conversation::MessageText*>() : nullptr;
    return text && text->isVisible();
  });
  refocusWindow();
  QTest::mouseDClick(text, Qt::LeftButton, {}, QPoint(3, text->height() / 2));
  send(reply);
  const auto quotes = [&] {
    auto* row = rowOfText(reply);
    auto* header = row ? row->findChild<telegram::MessageReplyHeader*>() : nullptr;
    return header && header->isLoaded();
  };
  EXPECT_TRUE(eventually(quotes, 30s));

  restartIntoTelegramChat(chat);
  EXPECT_TRUE(eventually(quotes, 30s));
}

// The fake page's seeded media as the user meets it: a photo carries the user's 👍, and a
// preview naming a kind is a message of that kind.
TEST_F(LocalRunStandInsTest, WhatsappSeededMediaShowsItsKindAndTheUsersReaction) {
  start(whatsapp());
  ASSERT_NO_FATAL_FAILURE(signInToQuickSetup());
  startUsingLumra();
  waitFor([&] { return ready(MessengerId::whatsapp); }, 120s);
  openPersonalTab();
  openChat(MessengerId::whatsapp, "Elif Lind");
  const auto thumbsUp = [&](conversation::UnifiedMessageWidget* row) {
    for (auto* badge : row->findChildren<conversation::ReactionBadge*>())
      for (auto* label : badge->findChildren<QLabel*>())
        if (label->text() == "👍") return badge->avatars().size() == 1;
    return false;
  };
  EXPECT_TRUE(eventually(
      [&] { return std::ranges::any_of(rowsWith<conversation::FileImageAttachment>(), thumbsUp); },
      30s));

  openChat(MessengerId::whatsapp, "Marta Lind");
  EXPECT_TRUE(
      eventually([&] { return !rowsWith<conversation::AudioAttachment>().isEmpty(); }, 30s));

  openGroupsTab();
  openChat(MessengerId::whatsapp, "Study group");
  // The newest row stands lowest.
  const auto newest = [&]() -> conversation::UnifiedMessageWidget* {
    conversation::UnifiedMessageWidget* lowest = nullptr;
    auto* list = messageList();
    for (auto* row : list ? list->findChildren<conversation::UnifiedMessageWidget*>()
                          : QList<conversation::UnifiedMessageWidget*>{})
      if (row->isVisible() &&
          (!lowest || row->mapTo(list, QPoint()).y() > lowest->mapTo(list, QPoint()).y()))
        lowest = row;
    return lowest;
  };
  EXPECT_TRUE(eventually(
      [&] {
        auto* row = newest();
        return row && row->findChild<conversation::VideoAttachment*>();
      },
      30s));
}

// Each messenger's long chat, opened at its newest message and paged back with PageUp while the
// list holds the keyboard. One case a messenger: paging 10,000 messages takes minutes on a
// loaded machine.
class LongChatTest : public LocalRunStandInsTest,
                     public ::testing::WithParamInterface<MessengerId> {
 protected:
  struct LongChat {
    QString title;
    int messages;
    // The messages of the page the chat's list loads first.
    int newestPage;
  };

  LongChat longChat() const {
    const auto messenger = GetParam();
    if (messenger == MessengerId::imessage)
      return {QString::fromStdString(testing::localRunLongChatPerson().name),
              testing::kLocalRunLongChatMessages, imessage::IMessageChatMessagesState::kPageSize};
    if (messenger == MessengerId::whatsapp)
      return {"Felix Keller", int(testing::kLongChatMessages),
              whatsapp::WaChatMessagesState::kPageSize};
    std::vector<testing::SeedDialog> telegramSeed;
    std::ranges::copy_if(seed, std::back_inserter(telegramSeed), [](const auto& dialog) {
      return dialog.messenger == MessengerId::telegram;
    });
    return {telegramSeed.at(testing::kScriptedLongChatIndex).title,
            testing::kScriptedLongChatMessages, telegram::MessagesProvider::kHistoryPage};
  }

  // The run with the messenger's module, its long chat open.
  void openLongChat() {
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
    // Telegram's long chat is not among the important ones.
    openPersonalTab();
    refocusWindow();
    openChat(messenger, longChat().title);
  }

  // Idle, or gone: when a starved machine keeps the app silent, the Telegram client closes
  // itself and with it the chat's page. The list is found afresh at each step.
  bool settled() {
    auto* list = messageList();
    return !list || list->isIdle();
  }

  // A click gives the list the keyboard, again when the opened chat handed it to its input.
  // (The offscreen platform may leave no window active after a focus change.) A closed page is
  // opened again, from its bottom.
  bool focusList() {
    if (!messageList()) openChat(GetParam(), longChat().title);
    waitFor([&] { return settled(); }, 180s);
    if (!window().isActiveWindow()) refocusWindow();
    auto* list = messageList();
    if (!list) return false;
    if (QApplication::focusWidget() != list)
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    return QApplication::focusWidget() == list;
  }

  // Each press scrolls a screen; at the top the list pages in older messages first.
  void pageUp() {
    ASSERT_TRUE(focusList());
    press(Qt::Key_PageUp);
    waitFor([&] { return settled(); }, 180s);
  }

  int listedRows() { return messageList() ? messageList()->layout().count() : 0; }
};

TEST_P(LongChatTest, PagesBackToItsFirstMessage) {
  ASSERT_NO_FATAL_FAILURE(openLongChat());
  const auto first = [&] {
    return std::ranges::any_of(shownTexts(),
                               [](const QString& text) { return text.endsWith(" (1)"); });
  };
  for (int presses = 0; !first(); ++presses) {
    ASSERT_LT(presses, 5000) << "stopped at " << shownTexts().join(" | ").toStdString();
    ASSERT_NO_FATAL_FAILURE(pageUp());
  }
  EXPECT_GE(listedRows(), longChat().messages);
}

// Closed, the chat's list keeps only its newest page: opened again it lists what it listed when
// first opened, and PageUp pages back from there.
TEST_P(LongChatTest, KeepsOnlyItsNewestPageOnceClosed) {
  ASSERT_NO_FATAL_FAILURE(openLongChat());
  const auto chat = longChat();
  const auto longChatId = dialog(GetParam(), chat.title)->id();
  waitFor([&] { return settled(); }, 180s);
  const int opened = listedRows();
  while (listedRows() < opened + 4 * chat.newestPage) ASSERT_NO_FATAL_FAILURE(pageUp());

  // Another chat takes the pane.
  QPointer<conversation::MessageListView> closed = messageList();
  auto& chatsList = chats().chatsList();
  const auto other = chatsList.chatsModel().index(rowOf(longChatId) == 0 ? 1 : 0);
  QTest::mouseClick(chatsList.viewport(), Qt::LeftButton, {}, chatsList.visualRect(other).center());
  waitFor([&] { return !closed; });
  // The list lets go of its older pages a turn after its page closed.
  QCoreApplication::processEvents();

  openChat(GetParam(), chat.title);
  waitFor([&] { return settled(); }, 180s);
  // Paged back, it listed four pages more than when first opened. An opening view with an
  // empty screen may ask for one page before it places the rows.
  const int reopened = listedRows();
  EXPECT_LT(reopened, opened + 2 * chat.newestPage);
  for (int presses = 0; listedRows() <= reopened; ++presses) {
    ASSERT_LT(presses, 50);
    ASSERT_NO_FATAL_FAILURE(pageUp());
  }
}

INSTANTIATE_TEST_SUITE_P(LocalRunStandIns, LongChatTest,
                         ::testing::Values(MessengerId::imessage, MessengerId::whatsapp,
                                           MessengerId::telegram),
                         [](const auto& info) { return core::enumName(info.param).toStdString(); });

}  // namespace
}  // namespace lumra::app
