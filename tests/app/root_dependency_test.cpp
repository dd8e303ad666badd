/*
 * Builds the signed-in scope, RootDependency, inside a real tree of base scope, global scope and
 * router, and checks what it wires together: chat modules, feature stores, notifications, the
 * command palette and scheduled messages. The fixture stops short of building the scope; the first
 * root() call in a test does that, so flags, factories and environment variables must be set
 * before it. Tests then act through the fakes or the aggregator and wait on the event loop for the
 * effect. A second fixture swaps the fake modules for those of the local run.
 */
#include "app/root_dependency.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>

#include "core/chat_module/imessage_setup.h"
#include "core/errors.h"
#include "core/routing/router.h"
#include "core/scope/base_dependency.h"
#include "core/scope/dependency_widget.h"
#include "core/scope/env_file.h"
#include "core/scope/global_dependency.h"
#include "support/app_scopes.h"
#include "support/test_support.h"
#include "features/groups/group_dialog_info.h"
#include "plugin/trivane_plugin.h"
#include "testing/fake_chat_module/fake_chat_module.h"
#include "testing/local_run/local_run_modules.h"
#include "testing/fake_osascript/fake_osascript.h"
#include "testing/simulated_messages/simulated_plugin_platform.h"
#include "testing/window_focus/counting_window_focus.h"

namespace lumra::app {
namespace {

using namespace std::chrono_literals;
using core::ChatMarkedAsDoneReason;
using core::MessengerId;
using testing::FakeChatModule;
using testing::waitUntil;

// A fake module whose calls that matter after the scope is gone are kept outside it.
class JournaledModule final : public FakeChatModule {
 public:
  // The journal is shared with the fixture, so it can still be read once the scope has destroyed
  // this module.
  JournaledModule(MessengerId messenger, std::shared_ptr<QStringList> journal)
      : FakeChatModule(messenger), _journal(std::move(journal)) {}
  // An ordinary function that hands on the base's task, not a coroutine: the entry is made at the
  // call, whether or not the task is awaited.
  QCoro::Task<> checkConnection() override {
    _journal->append("checkConnection");
    return FakeChatModule::checkConnection();
  }
  void dispose() override {
    _journal->append("dispose");
    FakeChatModule::dispose();
  }

 private:
  std::shared_ptr<QStringList> _journal;
};

// Ready base and global scopes with a signed-in scope below them over three fake modules.
class RootDependencyTest : public ::testing::Test {
 protected:
  RootDependencyTest() {
    // Written before the tree, whose outermost factory makes the base scope. The API address is on
    // this machine, so the scopes reach no outside server.
    _scopes.writeEnv("SECURE_STORAGE_PASSWORD=dev\nAPI_URL=http://127.0.0.1:1\n");
    _tree = std::make_unique<core::AsyncDependencyWidget<core::BaseDependency>>(
        [this] { return _scopes.makeBase(); },
        [this](QWidget* parent) {
          // The scopes nest: the builder given to each one makes the child below it, so the router
          // and its page come into being only after both outer scopes are there.
          return new core::AsyncDependencyWidget<core::GlobalDependency>(
              [] { return std::make_unique<core::GlobalDependency>(); },
              [this](QWidget* parent) {
                // The palette's commands navigate with the router above the scope.
                auto* router = new core::routing::Router(
                    [this] {
                      return std::vector<core::routing::Route>{{.name = "Root", .page = [this](
                                                                    QWidget* page, const std::any&) {
                        // Recording the widget here also signals that the tree is complete, which
                        // the constructor waits for.
                        return _rootWidget = newRootWidget(page);
                      }}};
                    },
                    parent);
                router->start();
                return router;
              },
              parent);
        });
    // The base scope's start takes seconds on a machine loaded by builds and parallel tests.
    waitUntil([&] { return _rootWidget != nullptr; }, 60s);
  }
  // Takes the tree down by hand. Members are destroyed in reverse order of declaration, so
  // windowFocus, declared after the tree, would otherwise go while a scope built with it is still
  // alive.
  ~RootDependencyTest() override { _tree.reset(); }

  // The choice between the set modules and the fakes is made when the scope is built, not when the
  // widget is, so a derived fixture can still set its modules after this one's constructor has
  // run.
  core::DependencyWidget<RootDependency>* newRootWidget(QWidget* parent) {
    return new core::DependencyWidget<RootDependency>(
        [this] { return std::make_unique<RootDependency>(modules ? modules : fakeModules(), windowFocus); }, {},
        parent);
  }

  // Fills `fakes` in the order of the list, so fakes[0] is iMessage, fakes[1] WhatsApp and
  // fakes[2] Telegram; the tests rely on these positions.
  RootDependency::ModulesFactory fakeModules() {
    return [this](RootDependency&) {
      // Thrown before a module is made, so `fakes` stays empty on this path.
      if (failModules) throw core::StateError("no modules");
      RootDependency::Modules modules;
      for (const auto messenger :
           {MessengerId::imessage, MessengerId::whatsapp, MessengerId::telegram}) {
        auto module = std::make_unique<JournaledModule>(messenger, journal);
        fakes.push_back(module.get());
        modules.push_back(std::move(module));
      }
      return modules;
    };
  }

  testing::AppScopes _scopes;
  std::unique_ptr<core::AsyncDependencyWidget<core::BaseDependency>> _tree;
  // Owned by the router's page. A test may delete it to dispose the scope, as Qt then takes the
  // child out of its parent and the tree does not delete it again.
  core::DependencyWidget<RootDependency>* _rootWidget = nullptr;
  // Borrowed from the scope, which owns the modules: these pointers dangle once its widget is
  // deleted, and checks after that have to go through the journal.
  std::vector<FakeChatModule*> fakes;
  // Read when the factory runs, so it must be set before the first root() call.
  bool failModules = false;
  testing::CountingWindowFocus windowFocus;
  // The modules of the scope when set, else the journaled fakes.
  RootDependency::ModulesFactory modules;
  std::shared_ptr<QStringList> journal = std::make_shared<QStringList>();
};

TEST_F(RootDependencyTest, IsBuiltOnFirstReadAndStartsTheModulesInOrder) {
  EXPECT_FALSE(_rootWidget->hasScope());
  auto& scope = root(_rootWidget);
  ASSERT_EQ(fakes.size(), 3u);
  // With three modules present and none chosen, the active one is the first in the list.
  EXPECT_EQ(&scope.chatModulesAggregator->getModule(), fakes[0]);
  // A module has no dialogs until it has started, so the tests wait for those of the last module
  // before they use them.
  waitUntil([&] { return fakes[2]->dialogs() != nullptr; });
  EXPECT_EQ(scope.chatModulesAggregator->getMessengerIdsFromActiveModules(),
            (std::vector<MessengerId>{MessengerId::imessage, MessengerId::whatsapp,
                                      MessengerId::telegram}));
}

TEST_F(RootDependencyTest, AChatMarkedDoneIsAnnouncedOnceWithItsReason) {
  auto& scope = root(_rootWidget);
  auto& aggregator = *scope.chatModulesAggregator;
  waitUntil([&] { return fakes[2]->dialogs() != nullptr; });
  const auto dialog = fakes[2]->makeDialog("c", "c");
  // The dialog is listed first, so that the aggregator can find it by its id.
  fakes[2]->dialogs()->setDialogs({dialog});

  std::vector<ChatMarkedAsDoneReason> announced;
  auto subscription = core::base(_rootWidget)
                          .appEvents()
                          .eventsStream()
                          .listen([&](const core::AppEventPtr& event) {
                            if (auto* done = dynamic_cast<const core::ChatMarkedDone*>(event.get()))
                              announced.push_back(done->reason);
                          });
  testing::await(
      aggregator.markDialogRead(dialog->id(), ChatMarkedAsDoneReason::readAutomatically));
  waitUntil([&] { return !announced.empty(); });
  // The wait above ends at the first announcement; this leaves time for a second one to show up
  // and fail the comparison.
  testing::pumpEvents(20ms);
  EXPECT_EQ(announced, (std::vector{ChatMarkedAsDoneReason::readAutomatically}));
}

TEST_F(RootDependencyTest, HoldsTheFeatureStoresOverTheAppDatabase) {
  auto& scope = root(_rootWidget);
  waitUntil([&] { return fakes[2]->dialogs() != nullptr; });
  const auto ada = fakes[2]->makeDialog("ada", "Ada");
  fakes[2]->dialogs()->setDialogs({ada});
  // Nothing puts the dialog in the important inbox by hand: the repository picks it up from the
  // module's list.
  waitUntil([&] {
    return scope.importantSplitInboxRepository->importantDialogIds().value()->contains(ada->id());
  });

  testing::await(scope.splitInboxesRepository->createSplitInbox("Work"));
  waitUntil([&] {
    const auto& inboxes = scope.splitInboxesRepository->splitInboxes().data();
    return inboxes && inboxes->size() == 1 && inboxes->front().name == "Work";
  });

  const auto team = fakes[2]->id("team");
  // The same info object is kept across the change: it starts with the title passed in and takes
  // "Team" once getGroup has made the record, without being fetched again.
  const auto info = scope.dialogRecords->groupDialogInfo(team, "team (Telegram)");
  EXPECT_EQ(info->title(), "team (Telegram)") << "the messenger's title until the record loads";
  testing::await(scope.groupsRepository->getGroup(team, "Team"));
  EXPECT_EQ(info->title(), "Team");

  testing::await(scope.notesRepository->createNote(7, "Likes pies"));
  EXPECT_EQ(testing::await(scope.notesRepository->getNotesByParticipantId(7, 0)).size(), 1u);
  // Dated one second ago, so the reminder is due as soon as it is added and the count is 1 without
  // a wait.
  testing::await(scope.remindersRepository->addReminder(
      {.participantId = "7", .text = "Call", .date = QDateTime::currentDateTime().addSecs(-1)}));
  EXPECT_EQ(scope.remindersRepository->dueReminderIds().value().size(), 1u);

  const auto compose = testing::await(scope.composeRepository->createNewComposeChat());
  // A compose chat with id 3 is written "compose-3"; parsing that as a unified id must give the
  // same text back.
  EXPECT_EQ(core::UnifiedObjectId::fromValue("compose-" + QString::number(compose.id)).value(),
            "compose-" + QString::number(compose.id));
  testing::await(scope.draftsRepository->createOrUpdateDraft(ada->id(), "See you"));
  EXPECT_EQ(scope.draftsRepository->drafts().value(ada->id())->content, "See you");

  testing::await(scope.lastSearchedChatsRepository->upsertLastSearchedChat(ada->id()));
  const auto searched = testing::await(scope.lastSearchedChatsRepository->getLastSearchedChats());
  ASSERT_EQ(searched.size(), 1u);
  EXPECT_EQ(searched[0].chatId, ada->id());
  // No suggestions were stored for this message, so the cache answers with an empty list and not
  // an error.
  EXPECT_TRUE(testing::await(scope.chatSuggestionsRepository->getChatSuggestionsFromCache(
                                 ada->id(), fakes[2]->id("m1")))
                  .empty());
}

TEST_F(RootDependencyTest, FollowsTheWindowUntilDisposed) {
  root(_rootWidget);
  waitUntil([&] { return fakes[2]->dialogs() != nullptr; });
  QEvent activate(QEvent::WindowActivate);
  // Sent to the outermost widget, not to the scope's own: the scope has to follow the window it
  // sits in. One activation makes one check in each of the three modules, hence 3.
  QCoreApplication::sendEvent(_tree.get(), &activate);
  waitUntil([&] { return journal->count("checkConnection") == 3; });
  QCloseEvent close;
  QCoreApplication::sendEvent(_tree.get(), &close);
  // Checked with no wait in between: the modules must be told while the close event is being
  // handled, as the app may not run its loop afterwards.
  for (auto* fake : fakes) EXPECT_EQ(fake->calls.count("onAppWillClose"), 1);

  delete _rootWidget;
  // Read from the journal, because the fakes were destroyed together with the scope.
  EXPECT_EQ(journal->count("dispose"), 3);
  // The window outlives the scope. A filter left on it would raise the count from 3 to 6, or call
  // into a destroyed scope.
  QCoreApplication::sendEvent(_tree.get(), &activate);
  testing::pumpEvents(20ms);
  EXPECT_EQ(journal->count("checkConnection"), 3);
}

TEST_F(RootDependencyTest, NotifiesNewMessagesOfListedDialogsAndCancelsThemWhenMarkedDone) {
  auto& scope = root(_rootWidget);
  auto* notifications = _scopes.notifications;
  auto* imessage = fakes[0];
  waitUntil([&] { return imessage->dialogs() != nullptr; });
  // The push token reaches every module once notifications are permitted.
  waitUntil([&] { return fakes[2]->calls.filter("sendFcmToken").size() == 1; });
  // A refreshed token is sent out again, so each module has then had two: one from the start and
  // one from here.
  _scopes.push->refreshToken();
  waitUntil([&] { return fakes[2]->calls.filter("sendFcmToken").size() == 2; });
  for (auto* fake : fakes) EXPECT_EQ(fake->calls.filter("sendFcmToken").size(), 2);

  const auto ann = imessage->makeDialog("ann", "Ann");
  imessage->dialogs()->setDialogs({ann});
  // The filter's settings for the dialog are awaited, so that the messages below do not arrive
  // ahead of them.
  waitUntil([&] { return scope.notificationFilterRepository->settings().value(ann->id()).has_value(); });
  // Its dialog "zed" is not in the list, so this message must show nothing. It comes before Ann's,
  // so a wrong notification would be there to upset the count or the title.
  imessage->dialogs()->receive({imessage->id("m1"), imessage->id("zed"), {}, false, "Who?"});
  imessage->dialogs()->receive({imessage->id("m2"), ann->id(), {}, false, "Hi"});
  waitUntil([&] { return notifications->shown().size() == 1; });
  // A copy, since the entry has left shown() by the time its id is compared at the end.
  const auto shown = notifications->shown().begin()->second;
  EXPECT_EQ(shown.title, "Ann");

  // The reply takes the whole way back, from the notification through the scope to the module that
  // owns the dialog, where it is sent as an ordinary text message.
  notifications->reply(shown.id, "On my way");
  waitUntil([&] { return imessage->dialogs()->sent.size() == 1; });
  const auto* reply =
      dynamic_cast<const core::SendTextMessageDTO*>(imessage->dialogs()->sent[0].get());
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->messageText, "On my way");
  EXPECT_EQ(reply->dialogId, ann->id());

  // Sending marked the dialog read, which takes its notifications away.
  waitUntil([&] { return notifications->shown().empty(); });
  EXPECT_EQ(notifications->cancelled(), std::vector<int>{shown.id});
}

// Half of the scope was built when its init failed: disposing it undoes just that half.
TEST_F(RootDependencyTest, AScopeWhoseInitFailedIsDisposedWithoutACrash) {
  failModules = true;
  EXPECT_THROW(root(_rootWidget), core::StateError);
  // The failed scope stays in its widget, half built, so deleting the widget still has something
  // to dispose.
  EXPECT_TRUE(_rootWidget->hasScope());
  delete _rootWidget;
  EXPECT_TRUE(fakes.empty());
}

// Built outside a router, the scope fails at its very last step, the palette's commands.
TEST_F(RootDependencyTest, AScopeThatFailsAfterStartingEverythingIsDisposedWithoutACrash) {
  // The fixture's own widget is never read here, so the three fakes counted below all come from
  // this one.
  auto* lone = newRootWidget(_rootWidget->parentWidget()->parentWidget());
  EXPECT_THROW(root(lone), core::NotFoundError);
  ASSERT_EQ(fakes.size(), 3u);
  delete lone;
  // The modules were made before the failing step, so disposal has to reach each of them although
  // init never finished.
  EXPECT_EQ(journal->count("dispose"), 3);
}

TEST_F(RootDependencyTest, ThePaletteHoldsEveryCommandAndASendLaterModeWaitsForItsChat) {
  auto& scope = root(_rootWidget);
  QStringList titles;
  for (const auto& command : scope.commandBarRepository->commands()) titles << command->title();
  // Adding or removing a command changes this number, and a new title with "mute" in it changes
  // the next one.
  EXPECT_EQ(titles.size(), 20);
  EXPECT_EQ(titles.filter("Mute", Qt::CaseInsensitive).size(), 2);

  // The scope's hand-off keeps a send-later mode sent before any chat view listened.
  const auto chat = fakes[0]->id("chat");
  const auto date = QDateTime::currentDateTime().addDays(1);
  core::base(_rootWidget).appEvents().sendEvent(
      core::EnableSendLaterMessageMode(date, core::SendLaterMessageType::regardless, chat));
  // Lets the event be delivered while no view listens, which is the case under test.
  testing::pumpEvents(20ms);
  std::vector<QDateTime> entered;
  // The kept mode is handed over during listen() itself, as the check follows with no wait. The
  // chat id must match the one in the event.
  const auto view = scope.sendLaterModeHandOff->listen(
      chat, [&](const core::EnableSendLaterMessageMode& mode) { entered.push_back(mode.sendDate); });
  EXPECT_EQ(entered, std::vector<QDateTime>{date});
}

TEST_F(RootDependencyTest, APersonalDialogIsNamedAfterItsPersonInThePeopleDirectory) {
  auto& scope = root(_rootWidget);
  // The person is entered in the directory first; the dialog info is then looked up by the
  // person's id, not by the messenger's.
  const auto person =
      testing::await(scope.participantsRepository->fetchParticipantByMessengerParticipant(
          fakes[2]->id("uma"), "Uma", {}));
  const auto info = scope.dialogRecords->personalDialogInfo(person.id);
  EXPECT_EQ(info->title(), "Uma");
  EXPECT_FALSE(info->isGroup());
}

TEST_F(RootDependencyTest, ScheduledMessagesUseTheLaunchAgentsFolderAndProgramOfTheSettings) {
  const testing::TempDir home;
  qputenv("LUMRA_LAUNCH_AGENTS_HOME", home.path().toUtf8());
  qputenv("LUMRA_LAUNCHCTL", "/bin/true");
  auto& scope = root(_rootWidget);
  qunsetenv("LUMRA_LAUNCH_AGENTS_HOME");
  qunsetenv("LUMRA_LAUNCHCTL");
  const auto chat = fakes[0]->id("chat");
  testing::await(scope.localSendLaterRepository->addSendLaterMessage(
      {chat, "later", QDateTime::currentDateTime().addDays(1),
       core::SendLaterMessageType::regardless}));
  // Scheduling one message is enough to write the agent's file, and it lands under the folder set
  // above, not in the user's home.
  EXPECT_TRUE(QFile::exists(home.path() + "/Library/LaunchAgents/com.velmonta.lumra.plist"));
  EXPECT_EQ(scope.localSendLaterRepository->sendLaterMessages().value(chat)->size(), 1u);
}

TEST_F(RootDependencyTest, AFailedNotificationSetupStillAsksForThePermission) {
  // Set before the scope is built, since its start is what initializes the notifications.
  _scopes.notifications->failInitialize = true;
  root(_rootWidget);
  waitUntil([&] { return _scopes.notifications->calls().contains("requestPermissions"); });
  // Granted: the push service starts and its token reaches the modules.
  waitUntil([&] { return fakes[2]->calls.filter("sendFcmToken").size() == 1; });
}

// The local run's modules do what the real modules will: a group shown for the first time gets
// its record, and the iMessage and WhatsApp chats schedule into the scope's one store.
class LocalRunScopeTest : public RootDependencyTest {
 protected:
  LocalRunScopeTest() {
    qputenv("LUMRA_LAUNCH_AGENTS_HOME", home.path().toUtf8());
    qputenv("LUMRA_LAUNCHCTL", "/bin/true");
    // iMessage is the real module over the test's own Messages folder, waiting for the quick
    // setup; a seeded iMessage chat is left out.
    qputenv("LUMRA_MESSAGES_FOLDER", messagesFolder().toUtf8());
    // Replaces the journaled fakes, so `fakes` and the journal stay empty in these tests.
    modules = testing::localRunModules({
        {.messenger = MessengerId::whatsapp, .id = "club", .title = "Climbing club", .group = true},
        {.messenger = MessengerId::imessage, .id = "ann", .title = "Ann"},
        {.messenger = MessengerId::whatsapp, .id = "bo", .title = "Bo"},
        {.messenger = MessengerId::telegram, .id = "cy", .title = "Cy"},
    });
    scope = &root(_rootWidget);
    qunsetenv("LUMRA_LAUNCH_AGENTS_HOME");
    qunsetenv("LUMRA_LAUNCHCTL");
    // Four chats are seeded and the iMessage one is left out, which leaves Climbing club, Bo and
    // Cy: 3.
    waitUntil([&] { return aggregator().dialogs().value() && aggregator().dialogs().value()->size() == 3; });
  }
  // The Messages folder stays set for the whole test, unlike the two launch settings, which are
  // needed just while the scope is built.
  ~LocalRunScopeTest() override { qunsetenv("LUMRA_MESSAGES_FOLDER"); }
  QString messagesFolder() const { return home.path() + "/Library/Messages"; }

  core::ChatModulesAggregator& aggregator() { return *scope->chatModulesAggregator; }
  // Compares the title shown at the moment and returns the first match; throws when there is none,
  // so callers need no null check. The dialogs must be loaded, which the constructor has waited
  // for.
  std::shared_ptr<core::UnifiedDialogEntity> dialog(const QString& title) {
    for (const auto& d : *aggregator().dialogs().value())
      if (d->primaryInfo()->title() == title) return d;
    throw core::NotFoundError("no dialog " + title.toStdString());
  }

  const testing::TempDir home;
  RootDependency* scope = nullptr;
};

TEST_F(LocalRunScopeTest, AGroupShownForTheFirstTimeGetsItsRecordNamedAfterTheMessenger) {
  const auto club = dialog("Climbing club");
  QObject row;
  // Being shown is what creates the group's record; the object stands in for the row that shows
  // it.
  testing::await(club->onDialogVisible(&row, *scope->dialogRecords));
  ASSERT_TRUE(scope->groupsRepository->groups().value(club->id()));
  EXPECT_EQ(scope->groupsRepository->groups().value(club->id())->defaultName, "Climbing club");
  // The title is the same before and after, so the type tells that the info now comes from the
  // record and no longer from the messenger.
  waitUntil([&] { return dynamic_cast<features::GroupDialogInfo*>(club->primaryInfo().get()); });
  EXPECT_EQ(club->primaryInfo()->title(), "Climbing club");
}

TEST_F(LocalRunScopeTest, IMessageAndWhatsappScheduleIntoTheOneStoreAndLogOutOnlyTheirOwn) {
  for (const auto messenger : {MessengerId::imessage, MessengerId::whatsapp})
    EXPECT_EQ(aggregator().getModuleByMessengerId(messenger)->sendLaterRepository(),
              scope->localSendLaterRepository.get());
  // Telegram is the counterexample: its messages must not go into the scope's local store.
  EXPECT_NE(aggregator().getModuleByMessengerId(MessengerId::telegram)->sendLaterRepository(),
            scope->localSendLaterRepository.get());
  const auto bo = dialog("Bo");
  const auto tomorrow = QDateTime::currentDateTime().addDays(1);
  // Goes through the aggregator, which finds the module by the dialog's id; Bo is a WhatsApp chat,
  // so the message ends up in the shared store.
  testing::await(aggregator().addSendLaterMessage(
      {bo->id(), "later", tomorrow, core::SendLaterMessageType::regardless}));
  EXPECT_TRUE(QFile::exists(home.path() + "/Library/LaunchAgents/com.velmonta.lumra.plist"));
  const auto boLater = aggregator().getSendLaterMessagesForDialog(bo->id());
  ASSERT_TRUE(boLater->value());

  // Checked before any event: a change of the database files reloads every list.
  auto loggingOut = aggregator().getModuleByMessengerId(MessengerId::imessage)->logout();
  ASSERT_TRUE(boLater->value()) << "WhatsApp stays signed in";
  EXPECT_EQ(boLater->value()->size(), 1u);
  // The logout is finished before the fixture goes, so that it does not run on into a scope being
  // taken down.
  testing::await(std::move(loggingOut));
}

TEST_F(LocalRunScopeTest, TheQuickSetupsGrantStartsTheIMessageModuleOverTheRunsMessagesFolder) {
  auto& setup = aggregator().getModule<core::IMessageSetup>();
  auto& module = *aggregator().getModuleByMessengerId(MessengerId::imessage);
  EXPECT_EQ(module.status().value(), core::ChatModuleStatus::initing) << "waiting for the grant";
  EXPECT_FALSE(testing::await(setup.hasMessagesDbPathAccess()));
  // Asking is what changes the answer: access is false before it and true after it, and the
  // database file is there by then.
  EXPECT_TRUE(testing::await(setup.requestMessagesDbPathAccess()));
  EXPECT_TRUE(testing::await(setup.hasMessagesDbPathAccess()));
  EXPECT_TRUE(QFile::exists(messagesFolder() + "/chat.db"));

  // The grant and the start are separate steps: the setup says when the module may begin, and it
  // then goes from initing to ready on the event loop.
  setup.markModuleAsReadyToInit();
  waitUntil([&] { return module.status().value() == core::ChatModuleStatus::ready; });
  EXPECT_NE(module.dialogsRepository(), nullptr);
}

TEST_F(LocalRunScopeTest, TheQuickSetupsAutomationQuestionRunsTheStartScriptThroughOsascript) {
  testing::SimulatedPluginPlatform sim(home.file("plugin"));
  // The app starts out as not running, so that the script's "activate" has an effect that can be
  // seen below.
  sim.app.setRunning(false);
  // Set after the scope was built and kept until the question is answered: the program is looked
  // up when the script runs. The second variable leads the fake to the simulated app's database.
  qputenv("LUMRA_OSASCRIPT", LUMRA_FAKE_OSASCRIPT);
  qputenv(testing::FakeOsascript::kDatabaseVariable, (sim.messagesFolder + "/chat.db").toUtf8());
  auto& setup = aggregator().getModule<core::IMessageSetup>();

  EXPECT_TRUE(testing::await(setup.hasAccessibilityPermission()));
  // The whole list is compared, so a second run of the script would fail here too.
  EXPECT_EQ(testing::FakeOsascript::runs(sim.app),
            QStringList{"if not running then; activate; delay 0.5; end if; close every window"});
  EXPECT_TRUE(sim.app.state().running);
  qunsetenv("LUMRA_OSASCRIPT");
  qunsetenv(testing::FakeOsascript::kDatabaseVariable);
}

}  // namespace
}  // namespace lumra::app
