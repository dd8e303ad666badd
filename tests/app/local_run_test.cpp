#include "tests/app/local_run_fixture.h"

namespace lumra::app {
namespace {

TEST_F(LocalRunTest, ANewUserSignsInUsesTheChatsAndPaletteAndARestartKeepsTheirState) {
  start();
  // The first sign-in opens the quick setup over the chats page.
  ASSERT_NO_FATAL_FAILURE(signIn());

  EXPECT_TRUE(eventually([&] { return rowsNamed(false); })) << "personal chats show their names";
  openGroupsTab();
  EXPECT_TRUE(eventually([&] { return rowsNamed(true); })) << "group chats show their names";

  // Every command of the palette can be chosen: it asks for what it needs, or runs at once.
  refocusWindow();
  openPalette();
  QStringList titles;
  for (auto* command : palette()->wm().filteredCommands().value()) titles << command->title();
  QTest::keyClick(palette()->input(), Qt::Key_Escape);
  waitUntil([&] { return palette() == nullptr; });
  QStringList ran;
  for (int index = 0; index < titles.size(); ++index) {
    SCOPED_TRACE(titles[index].toStdString());
    openPalette();
    for (int step = 0; step < index; ++step) QTest::keyClick(palette()->input(), Qt::Key_Down);
    ASSERT_EQ(palette()->wm().focusedTileIndex().value(), index);
    QTest::keyClick(palette()->input(), Qt::Key_Return);
    waitUntil([&] { return !palette() || palette()->wm().currentInputParam(); });
    if (auto* asking = palette()) {
      EXPECT_EQ(asking->wm().selectedCommand()->title(), titles[index]);
      QTest::keyClick(asking->input(), Qt::Key_Escape);
      waitUntil([&] { return palette() == nullptr; });
    } else {
      ran << titles[index];
    }
    if (shows(routes::kRootRoute, routes::kSettingsRoute)) {
      EXPECT_EQ(titles[index], "Open settings");
      app()->router().navigate(routes::kChatsRoute);
    }
    if (window().isMinimized()) {
      EXPECT_EQ(titles[index], "Minimize window");
    }
    waitForChats();
    refocusWindow();
  }
  for (const char* command : {"Open settings", "Minimize window", "Contact Us", "Toggle sidebar"})
    EXPECT_TRUE(ran.contains(command)) << command << " runs at once";
  EXPECT_TRUE(titles.contains("New split inbox") && !ran.contains("New split inbox"));
  EXPECT_EQ(openedElsewhere, QList<QUrl>{QUrl("mailto:support@lumra.app")});

  // The session outlives a restart; a split inbox and a searched chat are made after it.
  restart();
  waitForChats();
  refocusWindow();
  openPalette();
  QTest::keyClicks(palette()->input(), "New split inbox");
  QTest::keyClick(palette()->input(), Qt::Key_Return);
  waitUntil([&] { return palette()->wm().currentInputParam() != nullptr; });
  QTest::keyClicks(palette()->input(), "Clients");
  waitUntil([&] {
    const auto* load = palette()->wm().suggestions();
    return load && !load->isLoading() && load->data() && !load->data()->empty();
  });
  QTest::keyClick(palette()->input(), Qt::Key_Return);
  waitUntil([&] { return palette() == nullptr && tabLabels().contains("Clients"); });

  QTest::keyClick(&chats(), Qt::Key_Slash, kCommandModifier);
  auto& field = chats().searchField().lineEdit();
  QTest::keyClicks(&field, "Nora");
  auto& results = chats().searchResults().model();
  waitUntil(
      [&] { return !chats().state().search().results().isLoading() && results.rowCount() > 0; });
  QTest::keyClick(&field, Qt::Key_Down);
  const auto searched = results.dialogAt(0)->id();
  QTest::keyClick(&field, Qt::Key_Return);
  waitUntil([&] { return searchHistory() == std::vector{searched}; });

  restart();
  waitForChats();
  EXPECT_TRUE(eventually([&] { return tabLabels().contains("Clients"); })) << "split inboxes load";
  refocusWindow();
  QTest::keyClick(&chats(), Qt::Key_Slash, kCommandModifier);
  EXPECT_TRUE(chats().searchField().lineEdit().text().isEmpty());
  auto& history = chats().searchResults().model();
  waitUntil([&] { return history.rowCount() == 1; });
  EXPECT_EQ(history.dialogAt(0)->id(), searched);
}

// Keys go where the window sends them: to the focus holder, else the window itself.
void pressKey(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
  if (QWidget* target = QApplication::focusWidget())
    QTest::keyClick(target, key, modifiers);
  else
    QTest::keyClick(window.windowHandle(), key, modifiers);
}

TEST_F(LocalRunTest, SettingsOpenedFromThePaletteOrChangedByAClickKeepTheKeyboard) {
  start();
  ASSERT_NO_FATAL_FAILURE(signIn());
  auto settings = [&] { return findWidget<inbox::SettingsView>(app()); };
  auto paletteToSettings = [&](bool click) {
    pressKey(window(), Qt::Key_K, kCommandModifier);
    waitUntil([&] { return palette() != nullptr && palette()->isVisible(); });
    QTest::keyClicks(QApplication::focusWidget(), "sett");
    waitUntil([&] { return palette()->wm().filteredCommands().value().size() == 1; });
    if (click) {
      auto* list = palette()->list();
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                        list->visualRect(list->model()->index(0, 0)).center());
    } else {
      pressKey(window(), Qt::Key_Return);
    }
  };
  auto clickPage = [&](const QString& title) {
    pressKey(window(), Qt::Key_Period, kCommandModifier);
    waitUntil([&] { return settings() != nullptr && settings()->isVisible(); });
    for (auto* tile : settings()->pageTiles())
      if (tile->text() == title) QTest::mouseClick(tile, Qt::LeftButton);
    waitUntil([&] {
      const int index = settings()->pageTitles().indexOf(title);
      return index >= 0 && settings()->pageTiles()[index]->selected();
    });
  };
  const std::vector<std::pair<const char*, std::function<void()>>> openings{
      {"Enter on the palette's row", [&] { paletteToSettings(false); }},
      {"a click on the palette's row", [&] { paletteToSettings(true); }},
      {"a click on a settings page", [&] { clickPage("iMessage"); }},
  };
  for (const auto& [how, open] : openings) {
    SCOPED_TRACE(how);
    refocusWindow();
    open();
    waitUntil([&] { return settings() != nullptr && palette() == nullptr; });
    // The deleted palette or tile would have taken the focus with it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    pressKey(window(), Qt::Key_Period, kCommandModifier);
    ASSERT_TRUE(eventually([&] { return settings() == nullptr; })) << "Cmd+. closes settings";
    waitForChats();
    pressKey(window(), Qt::Key_K, kCommandModifier);
    ASSERT_TRUE(eventually([&] { return palette() != nullptr; })) << "Cmd+K opens the palette";
    pressKey(window(), Qt::Key_Escape);
    waitUntil([&] { return palette() == nullptr; });
  }
}

// ⌘N with Telegram as scripts/run plays it: a known person's chat shows in place and takes the
// message; two people make a named group, which is focused.
TEST_F(LocalRunTest, ComposeFindsTelegramPeopleAtOnceAndSendsIntoTheirChatOrANewGroup) {
  start(nullptr, testing::LocalTelegram{.library = QStringLiteral(LUMRA_FAKE_TDJSON_PATH)});
  ASSERT_NO_FATAL_FAILURE(signIn());
  auto compose = [&] {
    return qobject_cast<conversation::ComposeNewChatView*>(chats().composeView());
  };
  auto newCompose = [&] {
    refocusWindow();
    pressKey(window(), Qt::Key_N, kCommandModifier);
    waitUntil([&] { return compose() && compose()->recipients().text().hasFocus(); });
  };
  auto addTelegramPerson = [&](const QString& name) {
    QTest::keyClicks(QApplication::focusWidget(), name);
    waitUntil([&] {
      const auto& offered = compose()->wm().suggestions().value();
      return !offered.empty() &&
             std::holds_alternative<conversation::KnownParticipantSuggestion>(offered[0]);
    });
    pressKey(window(), Qt::Key_Down);
    pressKey(window(), Qt::Key_Return);
    waitUntil([&] { return compose()->wm().suggestions().value().empty(); });
  };
  auto writeAndSend = [&](const QString& text) {
    auto& editor = compose()->input().editor();
    editor.setFocus();
    // Keys rest a moment after a recipient is chosen, so the Enter that chose it acts once.
    waitUntil(
        [&] { return QApplication::focusWidget() == &editor && !compose()->wm().ignoresKeys(); });
    QTest::keyClicks(QApplication::focusWidget(), text);
    pressKey(window(), Qt::Key_Return);
  };
  auto focusedTitle = [&] {
    const auto& focused = chats().state().focusing().focusedDialog().value();
    return focused ? focused->primaryInfo()->title().value_or(QString()) : QString();
  };
  auto& aggregator = *scope().chatModulesAggregator;
  auto lastText = [&](const QString& title) {
    for (const auto& dialog : *aggregator.dialogs().value())
      if (dialog->primaryInfo()->title() == title &&
          dialog->id().messengerId() == core::MessengerId::telegram)
        return dialog->lastMessagePreview()->messageText();
    return QString();
  };

  // The people directory learns a Telegram person as their chat's row first binds; the known
  // rows are those of the moment the typing pauses.
  auto knownOnTelegram = [&](const QString& name) {
    return std::ranges::any_of(
        scope().participantsRepository->participants().values(), [&](const auto& person) {
          return person.displayName == name &&
                 std::ranges::any_of(person.messengerParticipantIds, [](const auto& account) {
                   return account.messengerId() == core::MessengerId::telegram;
                 });
        });
  };
  waitUntil([&] { return knownOnTelegram("Hana Haddad") && knownOnTelegram("Ines Keller"); });

  newCompose();
  addTelegramPerson("Hana Haddad");
  waitUntil([&] { return compose()->matchedChat() != nullptr; });
  writeAndSend("Are we still on for Friday?");
  waitUntil([&] { return lastText("Hana Haddad") == "Are we still on for Friday?"; });
  // The chat takes the keyboard once it shows.
  waitUntil([&] { return focusedTitle() == "Hana Haddad" && QApplication::focusWidget(); });

  newCompose();
  addTelegramPerson("Hana Haddad");
  addTelegramPerson("Ines Keller");
  writeAndSend("Trip planning starts here");
  waitUntil([&] { return findWidget<conversation::GroupNameDialog>(&window()) != nullptr; });
  auto* field = &findWidget<conversation::GroupNameDialog>(&window())->field();
  waitUntil([&] { return QApplication::focusWidget() == field; });
  QTest::keyClicks(field, "Trip crew");
  pressKey(window(), Qt::Key_Return);
  waitUntil([&] { return lastText("Trip crew") == "You: Trip planning starts here"; });
  waitUntil([&] { return focusedTitle() == "Trip crew"; });
}

// The inbox search with Telegram as scripts/run plays it: a Telegram chat's title, a group's or
// a person's, lists that chat first.
TEST_F(LocalRunTest, AChatsTitleSearchedListsItFirst) {
  start(nullptr, testing::LocalTelegram{.library = QStringLiteral(LUMRA_FAKE_TDJSON_PATH)});
  ASSERT_NO_FATAL_FAILURE(signIn());
  auto& aggregator = *scope().chatModulesAggregator;
  const auto listed = [&](const QString& title) {
    return std::ranges::any_of(*aggregator.dialogs().value(), [&](const auto& dialog) {
      return dialog->primaryInfo()->title() == title;
    });
  };
  const std::pair<QString, core::MessengerId> chats[] = {
      {"Alumni 2015", core::MessengerId::telegram},
      {"Olaf Costa", core::MessengerId::telegram},
  };
  for (const auto& [title, messenger] : chats) waitUntil([&] { return listed(title); }, 30s);
  refocusWindow();
  pressKey(window(), Qt::Key_Slash, kCommandModifier);
  auto& results = this->chats().searchResults().model();
  for (const auto& [title, messenger] : chats) {
    SCOPED_TRACE(title.toStdString());
    auto& field = this->chats().searchField().lineEdit();
    waitUntil([&] { return QApplication::focusWidget() == &field; });
    field.selectAll();
    QTest::keyClicks(QApplication::focusWidget(), title);
    const auto found = [&] {
      for (int row = 0; row < results.rowCount(); ++row)
        if (results.dialogAt(row)->primaryInfo()->title() == title) return true;
      return false;
    };
    waitUntil([&] { return !this->chats().state().search().results().isLoading() && found(); });
    const auto& first = results.dialogAt(0);
    EXPECT_EQ(first->primaryInfo()->title(), title);
    EXPECT_EQ(first->messengerId(), messenger);
  }
}

// The real WhatsApp module over the fake web client, as scripts/run has it: the page pairs itself
// after its QR code and the seed's WhatsApp chats reach the inbox; a restart needs no new
// pairing, though the page's address (and so its own storage) changed; the app quits, by ⌘Q or
// SIGTERM, only once its browser has ended.
TEST_F(LocalRunTest, WhatsappChatsArriveAfterTheQrCodeAndStaySignedInAcrossRestarts) {
  const auto seed = testing::loadSeed(testing::defaultSeedPath());
  const auto seeded =
      std::ranges::count(seed, core::MessengerId::whatsapp, &testing::SeedDialog::messenger);
  const auto listed = [&] {
    const auto& merged = *scope().chatModulesAggregator->dialogs().value();
    return std::ranges::count_if(merged, [](const auto& dialog) {
      return dialog->messengerId() == core::MessengerId::whatsapp;
    });
  };
  // Quits as the program does: once the app's event loop has ended, nothing of ours may run.
  const auto quitLeavesNoBrowser = [&](const std::function<void()>& askToQuit) {
    const auto browsers = testing::browserGroups(scopes.dir.file("cache"));
    ASSERT_FALSE(browsers.isEmpty());
    QTimer::singleShot(0, &window(), askToQuit);
    int exitCode = -1;
    ASSERT_NO_THROW(exitCode = testing::execUntilQuit(60s)) << "the app did not quit";
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(testing::processesIn(browsers), 0);
    lumra.reset();
  };

  start(std::make_shared<testing::LocalWhatsapp>(seed, 0ms));
  ASSERT_NO_FATAL_FAILURE(signIn());
  const auto allListed = [&](std::chrono::milliseconds deadline) {
    ASSERT_NO_THROW(waitUntil([&] { return listed() == seeded; }, deadline))
        << listed() << " of the " << seeded << " WhatsApp chats listed";
  };
  ASSERT_NO_FATAL_FAILURE(allListed(90s));
  ASSERT_NO_FATAL_FAILURE(refocusWindow());
  ASSERT_NO_FATAL_FAILURE(quitLeavesNoBrowser(
      [&] { QTest::keyClick(window().windowHandle(), Qt::Key_Q, Qt::ControlModifier); }));

  // It would pair itself only after the test ends.
  start(std::make_shared<testing::LocalWhatsapp>(seed, 1h));
  waitForChats();
  ASSERT_NO_FATAL_FAILURE(allListed(60s));
  ASSERT_NO_FATAL_FAILURE(quitLeavesNoBrowser([] { ::kill(::getpid(), SIGTERM); }));
}

}  // namespace
}  // namespace lumra::app
