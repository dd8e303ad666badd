#include "tests/app/local_run_fixture.h"

namespace lumra::app {
namespace {

// Counts the QR codes shown anywhere in the app, however briefly: a loaded machine may show one
// and pair within a single turn of a test's wait.
class QrCodeShows final : public QObject {
 public:
  QrCodeShows() { qApp->installEventFilter(this); }
  int count() const { return _count; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && dynamic_cast<core::ui::QrCodeView*>(watched)) ++_count;
    return false;
  }

 private:
  int _count = 0;
};

// The whole local run as scripts/run builds it: Telegram over the scripted TDLib, WhatsApp over
// the fake page, iMessage over a fixture Messages database its plug-in and `osascript` act on.
// Every step goes through the window as a user takes it.
class LocalRunAccountsTest : public LocalRunTest {
 protected:
  LocalRunAccountsTest() {
    const QString database = useLocalRunMessages();
    qputenv(imessage::IMessageUtils::kOsascriptVariable, LUMRA_FAKE_OSASCRIPT);
    qputenv(testing::FakeOsascript::kDatabaseVariable, database.toUtf8());
  }
  ~LocalRunAccountsTest() override {
    lumra.reset();
    for (const char* name :
         {imessage::IMessageUtils::kOsascriptVariable, testing::FakeOsascript::kDatabaseVariable})
      qunsetenv(name);
  }

  // Waits as waitUntil does, naming what it waited for, and where, when it waited in vain.
  static void waitFor(const QString& what, const std::function<bool()>& done,
                      std::chrono::milliseconds deadline = 60s,
                      std::source_location where = std::source_location::current()) {
    if (!eventually(done, deadline))
      throw std::runtime_error("waited in vain for " + what.toStdString() + " at line " +
                               std::to_string(where.line()));
  }
  static QString nameOf(core::MessengerId messenger) {
    switch (messenger) {
      case core::MessengerId::telegram:
        return "Telegram";
      case core::MessengerId::whatsapp:
        return "WhatsApp";
      case core::MessengerId::imessage:
        return "iMessage";
      case core::MessengerId::unknown:
        break;
    }
    return "an unknown messenger";
  }

  // The browser's profile lies in the cache folder.
  QString profile() { return scopes.dir.file("cache"); }
  void startAll() {
    start(whatsapp, testing::LocalTelegram{.library = QStringLiteral(LUMRA_FAKE_TDJSON_PATH)});
  }

  // A key typed where the keyboard focus is, else on the window.
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : &window(), key, modifiers);
  }
  void typeText(const QString& text) {
    waitFor("a widget with the keyboard focus",
            [] { return QApplication::focusWidget() != nullptr; });
    QTest::keyClicks(QApplication::focusWidget(), text);
  }
  // A click on a field gives it the keyboard.
  void clickToType(QWidget* field) {
    QTest::mouseClick(field, Qt::LeftButton);
    waitFor("the keyboard focus in " + field->objectName(),
            [&] { return QApplication::focusWidget() == field; });
  }

  core::ChatModuleStatus status(core::MessengerId messenger) {
    return scope().chatModulesAggregator->getModuleByMessengerId(messenger)->status().value();
  }
  void waitForReady(core::MessengerId messenger) {
    waitFor(
        nameOf(messenger) + " to be ready",
        [&] { return status(messenger) == core::ChatModuleStatus::ready; }, 120s);
  }

  // The first-run sign-in granting the Messages folder in the quick setup, as scripts/run has it.
  void signInGrantingMessages() {
    findWidget<core::GoogleSignInButton>(app())->click();
    waitFor(
        "the iMessage quick setup",
        [&] { return findWidget<inbox::ImessageQuickSetupView>(app()) != nullptr; }, 30s);
    auto* folder = findWidget<inbox::ImessageQuickSetupView>(app())->cards().at(1);
    QTest::mouseClick(folder, Qt::LeftButton);
    waitFor(
        "the Messages folder granted", [&] { return folder->granted(); }, 30s);
    for (auto* button : findWidget<inbox::QuickSetupView>(app())->findChildren<QAbstractButton*>())
      if (button->text() == "Start using Lumra") QTest::mouseClick(button, Qt::LeftButton);
    waitForChats();
    refocusWindow();
  }

  // The first one-to-one chat of `messenger` in the list.
  core::UnifiedObjectId chatOf(core::MessengerId messenger) {
    std::optional<core::UnifiedObjectId> id;
    waitFor(
        "a one-to-one " + nameOf(messenger) + " chat in the list",
        [&] {
          auto& model = chats().chatsList().chatsModel();
          for (int row = 0; row < model.rowCount() && !id; ++row)
            if (model.dialogAt(row)->messengerId() == messenger && !model.dialogAt(row)->isGroup())
              id = model.dialogAt(row)->id();
          return id.has_value();
        },
        120s);
    return *id;
  }
  int rowOf(const core::UnifiedObjectId& id) {
    auto& model = chats().chatsList().chatsModel();
    for (int row = 0; row < model.rowCount(); ++row)
      if (model.dialogAt(row)->id() == id) return row;
    return -1;
  }
  inbox::DialogPtr focused() { return chats().state().focusing().focusedDialog().value(); }
  // A click on the chat's row: the list focuses it and the right pane shows its page.
  void openChat(const core::UnifiedObjectId& id) {
    const QString chat = "the " + nameOf(id.messengerId()) + " chat's row";
    waitFor(
        chat, [&] { return rowOf(id) >= 0; }, 120s);
    auto& list = chats().chatsList();
    const auto index = list.chatsModel().index(rowOf(id));
    list.scrollTo(index);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(index).center());
    waitFor(chat + " focused with its page shown", [&] {
      auto* pane = chats().chatPane();
      return focused() && focused()->id() == id && pane && pane->isVisible();
    });
  }
  // Enter takes the keyboard into the open chat's message input; Enter there sends.
  void send(const QString& text) {
    if (!window().isActiveWindow()) refocusWindow();
    press(Qt::Key_Return);
    waitFor("the keyboard focus in the open chat's input", [&] {
      auto* input = window().focusWidget();
      return input && chats().chatPane() && chats().chatPane()->isAncestorOf(input);
    });
    // The offscreen platform may leave no window active after the input took the focus.
    if (!window().isActiveWindow()) refocusWindow();
    typeText(text);
    press(Qt::Key_Return);
  }
  // The chat's row previews `text` as its last message.
  bool previews(const core::UnifiedObjectId& id, const QString& text) {
    const auto& dialogs = scope().chatModulesAggregator->dialogs().value();
    if (!dialogs) return false;
    for (const auto& dialog : *dialogs)
      if (dialog->id() == id)
        return dialog->lastMessagePreview() &&
               dialog->lastMessagePreview()->messageText().contains(text);
    return false;
  }

  inbox::SettingsView* settings() { return findWidget<inbox::SettingsView>(app()); }
  void openSettingsPage(const QString& title) {
    press(Qt::Key_Period, inbox::kCommandModifier);
    waitFor("the settings", [&] { return settings() != nullptr; });
    for (auto* tile : settings()->pageTiles())
      if (tile->text() == title) QTest::mouseClick(tile, Qt::LeftButton);
    waitFor("the settings page " + title + " selected", [&] {
      return settings()->pageTitles().indexOf(title) >= 0 &&
             settings()->pageTiles()[settings()->pageTitles().indexOf(title)]->selected();
    });
  }
  // Cmd+. where the keyboard is closes the settings, and Cmd+K then opens the palette: a
  // signed-in page that replaced the one holding the focus kept the keyboard in the settings.
  void closeSettingsThenOpenThePalette(const QString& after) {
    press(Qt::Key_Period, inbox::kCommandModifier);
    waitFor("Cmd+. to close the settings after " + after, [&] {
      return settings() == nullptr && shows(routes::kRootRoute, routes::kChatsRoute);
    });
    press(Qt::Key_K, inbox::kCommandModifier);
    waitFor("Cmd+K to open the palette after " + after, [&] { return palette() != nullptr; });
    press(Qt::Key_Escape);
    waitFor("Escape to close the palette after " + after, [&] { return palette() == nullptr; });
  }
  // The shown page's button labelled `text`, once it shows.
  QAbstractButton* pageButton(const QString& text) {
    QAbstractButton* found = nullptr;
    waitFor(
        "the button \"" + text + "\" on the settings page",
        [&] {
          if (!settings() || !settings()->pageContent()) return false;
          for (auto* button : settings()->pageContent()->findChildren<QAbstractButton*>())
            if (button->text() == text && button->isVisible() && button->isEnabled())
              found = button;
          return found != nullptr;
        },
        120s);
    return found;
  }

  // Settings → Telegram → "Logout"; it signs in again by its QR code and the password.
  void logTelegramOutAndIn() {
    openSettingsPage("Telegram");
    QTest::mouseClick(pageButton("Logout"), Qt::LeftButton);
    waitFor("Telegram to leave ready after its log-out",
            [&] { return status(core::MessengerId::telegram) != core::ChatModuleStatus::ready; });
    QLineEdit* password = nullptr;
    waitFor(
        "Telegram's password field",
        [&] {
          password =
              settings()->pageContent()->findChild<QLineEdit*>("telegram-login-password-field");
          return password && password->isVisible();
        },
        60s);
    clickToType(password);
    typeText("hunter2");
    press(Qt::Key_Return);
    waitForReady(core::MessengerId::telegram);
    pageButton("Logout");
    closeSettingsThenOpenThePalette("Telegram's password step");
  }
  // Settings → WhatsApp → "Logout", then "Initialize"; the fake page pairs after its QR code.
  void logWhatsappOutAndIn() {
    openSettingsPage("WhatsApp");
    const QrCodeShows qrCodes;
    QTest::mouseClick(pageButton("Logout"), Qt::LeftButton);
    QTest::mouseClick(pageButton("Initialize"), Qt::LeftButton);
    waitForReady(core::MessengerId::whatsapp);
    EXPECT_GT(qrCodes.count(), 0)
        << "a log-out forgets the pairing, so it pairs again by its QR code";
    pageButton("Logout");
    closeSettingsThenOpenThePalette("WhatsApp's pairing");
  }
  // The Lumra page's log-out button, until the sign-in page shows.
  void signTheAppOut() {
    openSettingsPage("Lumra");
    auto* logout = findWidget<core::LogoutButton>(settings());
    ASSERT_NE(logout, nullptr);
    QTest::mouseClick(logout, Qt::LeftButton);
    waitFor(
        "the sign-in page after the app's log-out", [&] { return shows(routes::kAuthRoute); }, 30s);
  }
  // The app's log-out, then the sign-in page's button straight after.
  void signTheAppOutAndIn() {
    ASSERT_NO_FATAL_FAILURE(signTheAppOut());
    QTest::mouseClick(findWidget<core::GoogleSignInButton>(app()), Qt::LeftButton);
    waitForChats();
    refocusWindow();
  }

  // As the program ends: its loop turns until the app quits after the window closed, then its
  // scopes go.
  void closeAndExit() {
    QTimer::singleShot(0, &window(), [this] { window().close(); });
    EXPECT_EQ(testing::execUntilQuit(60s), 0) << "the app quits once its window is closed";
    lumra.reset();
  }
  bool aBrowserOfOursRuns() { return !testing::browserGroups(profile()).isEmpty(); }

  std::shared_ptr<testing::LocalWhatsapp> whatsapp =
      std::make_shared<testing::LocalWhatsapp>(testing::loadSeed(testing::defaultSeedPath()), 2s);
};

// The sign-out disposes the signed-in scope; the browser of the paired account must not outlive
// it, nor the app's quit from the sign-in page that follows.
TEST_F(LocalRunAccountsTest, TheAppsSignOutEndsThePairedBrowserAndNothingOfOursOutlivesTheQuit) {
  start(whatsapp);
  ASSERT_NO_FATAL_FAILURE(signInGrantingMessages());
  waitForReady(core::MessengerId::whatsapp);
  ASSERT_TRUE(aBrowserOfOursRuns());

  ASSERT_NO_FATAL_FAILURE(signTheAppOut());
  EXPECT_TRUE(eventually([&] { return !aBrowserOfOursRuns(); }, 5s))
      << "the sign-out ends the browser before the sign-in page shows";

  closeAndExit();
  EXPECT_FALSE(aBrowserOfOursRuns()) << "no browser of ours runs after the exit";
}

TEST_F(LocalRunAccountsTest, MessengersLogOutAndInWithTheirChatsOpenThenTheAppQuitsCleanly) {
  using core::MessengerId;
  startAll();
  ASSERT_NO_FATAL_FAILURE(signInGrantingMessages());
  for (auto messenger : {MessengerId::imessage, MessengerId::whatsapp, MessengerId::telegram})
    waitForReady(messenger);
  const auto telegramChat = chatOf(MessengerId::telegram);
  const auto whatsappChat = chatOf(MessengerId::whatsapp);
  const auto imessageChat = chatOf(MessengerId::imessage);

  openChat(telegramChat);
  send("Before the log-out");
  waitFor("the Telegram chat's row to preview the send",
          [&] { return previews(telegramChat, "Before the log-out"); });
  ASSERT_NO_FATAL_FAILURE(logTelegramOutAndIn());
  // The account signed in again lists its chats as they stand.
  EXPECT_TRUE(eventually([&] {
    return previews(telegramChat, "Before the log-out") && rowOf(telegramChat) == 0;
  })) << "row "
      << rowOf(telegramChat);
  openChat(whatsappChat);
  ASSERT_NO_FATAL_FAILURE(logWhatsappOutAndIn());
  openChat(imessageChat);
  ASSERT_NO_FATAL_FAILURE(signTheAppOutAndIn());

  for (auto messenger : {MessengerId::imessage, MessengerId::whatsapp, MessengerId::telegram})
    waitForReady(messenger);
  for (const auto& [chat, text] : {std::pair{imessageChat, QStringLiteral("Back on iMessage")},
                                   std::pair{whatsappChat, QStringLiteral("Back on WhatsApp")},
                                   std::pair{telegramChat, QStringLiteral("Back on Telegram")}}) {
    SCOPED_TRACE(text.toStdString());
    openChat(chat);
    send(text);
    waitFor(
        "the chat's row to preview \"" + text + "\"", [&] { return previews(chat, text); }, 60s);
  }

  // A restart keeps every account; the window then closes while WhatsApp's browser starts.
  closeAndExit();
  EXPECT_FALSE(aBrowserOfOursRuns()) << "the browser ends with the app";
  startAll();
  waitForChats();
  waitFor("WhatsApp to start after the restart",
          [&] { return status(MessengerId::whatsapp) == core::ChatModuleStatus::initing; });
  closeAndExit();
  EXPECT_TRUE(eventually([&] { return !aBrowserOfOursRuns(); }, 5s))
      << "the browser started during the close ends with the app";
}

}  // namespace
}  // namespace lumra::app
