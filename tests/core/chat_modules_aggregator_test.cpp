/*
 * Tests how the chat aggregator joins several messenger modules into one, and how small helpers
 * score and find dialogs. The fixture builds fake modules, hands their ownership to the aggregator
 * and keeps raw pointers to them, so a test can script a module from below and check the
 * aggregator from above. What a fake should deliver at start is set before start(); later changes
 * go through the repositories the fakes hold once started. Work that the aggregator leaves running
 * in the background is awaited by polling or by pumping events. The aggregator is disposed before
 * it is destroyed, in the fixture as in the tests that build their own.
 */
#include "core/aggregator/chat_modules_aggregator.h"

#include <gtest/gtest.h>

#include "core/aggregator/dialog_lookup.h"
#include "core/aggregator/dialog_search_score.h"
#include "core/uncaught_errors.h"
#include "support/test_support.h"
#include "testing/fake_chat_module/fake_chat_module.h"

namespace lumra::core {
namespace {

using lumra::testing::await;
using lumra::testing::FakeChatModule;
using lumra::testing::waitUntil;
using DialogList = ChatModulesAggregator::DialogList;

// Reduces a list to titles so that a failed comparison prints readable text. A dialog without a
// title becomes "-", which makes an untitled dialog in a result visible.
QStringList titles(const DialogList& dialogs) {
  QStringList result;
  for (const auto& dialog : dialogs) result.push_back(dialog->primaryInfo()->title().value_or("-"));
  return result;
}

// Returns the error's text, so one string comparison checks both that the operation failed and
// how. An operation that returns normally gives "no failure", which matches none of the expected
// messages. Coroutines must be awaited inside the operation, or their error would not reach the
// catch.
std::string failureOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no failure";
}

// Three fake modules in the app's order, owned by the aggregator.
class AggregatorTest : public ::testing::Test {
 protected:
  // The list decides both which modules exist and their order, and the merged dialog list follows
  // that order.
  explicit AggregatorTest(std::vector<MessengerId> messengers = {MessengerId::imessage,
                                                                 MessengerId::whatsapp,
                                                                 MessengerId::telegram}) {
    std::vector<std::unique_ptr<ChatModulesAggregator::Module>> modules;
    for (const auto messengerId : messengers) {
      auto module = std::make_unique<FakeChatModule>(messengerId);
      // The raw pointer has to be taken before the move below empties the unique_ptr. It stays
      // valid as long as the aggregator owns the module.
      fakes[messengerId] = module.get();
      modules.push_back(std::move(module));
    }
    // A messenger left out of the list gives a null pointer, so fixtures with fewer modules must
    // not use that member.
    const auto fakeOf = [&](MessengerId id) {
      const auto it = fakes.find(id);
      return it == fakes.end() ? nullptr : it->second;
    };
    imessage = fakeOf(MessengerId::imessage);
    whatsapp = fakeOf(MessengerId::whatsapp);
    telegram = fakeOf(MessengerId::telegram);
    aggregator = std::make_unique<ChatModulesAggregator>(std::move(modules));
  }
  // Runs while the aggregator and its modules still exist, since members are destroyed after the
  // destructor's body.
  ~AggregatorTest() override { aggregator->dispose(); }

  // init() is not awaited here, so this polls until each fake holds a dialog repository. A test in
  // which a module fails to start has to call init() and wait by itself, as the wait covers all
  // fakes.
  void start() {
    aggregator->init();
    waitUntil([&] {
      return std::all_of(fakes.begin(), fakes.end(),
                         [](const auto& entry) { return entry.second->dialogs() != nullptr; });
    });
  }

  // Sorted by messenger id, which need not be the module order, so loops over it must not rely on
  // that order. The pointers do not own the modules.
  std::map<MessengerId, FakeChatModule*> fakes;
  FakeChatModule* imessage = nullptr;
  FakeChatModule* whatsapp = nullptr;
  FakeChatModule* telegram = nullptr;
  std::unique_ptr<ChatModulesAggregator> aggregator;
};

TEST_F(AggregatorTest, MergesInModuleOrderIntoANewListOnEveryChange) {
  const auto a = imessage->makeDialog("a", "a");
  const auto b = imessage->makeDialog("b", "b");
  const auto c = telegram->makeDialog("c", "c");
  imessage->dialogsOnInit = {a, b};
  telegram->dialogsOnInit = {c};
  std::vector<ChatModulesAggregator::DialogListPtr> published;
  auto sub = aggregator->dialogs().listen([&](const auto& list) { published.push_back(list); });
  start();

  // WhatsApp has no dialogs yet, so Telegram's part follows iMessage's directly.
  EXPECT_EQ(*aggregator->dialogs().value(), (DialogList{a, b, c}));

  const auto d = whatsapp->makeDialog("d", "d");
  whatsapp->dialogs()->setDialogs({d});
  // WhatsApp is the second module, so d lands between b and c although it came last.
  EXPECT_EQ(*aggregator->dialogs().value(), (DialogList{a, b, d, c}));

  // Holding the old list keeps it alive, so the new list cannot have the same address by chance.
  const auto before = aggregator->dialogs().value();
  whatsapp->dialogs()->setDialogs({d});  // same entities, new list object
  // Compares pointers, while the next check compares contents: a change must give a new list
  // object even when the dialogs in it are the same.
  EXPECT_NE(aggregator->dialogs().value(), before);
  EXPECT_EQ(*aggregator->dialogs().value(), *before);
  // A lower bound: one list from the start and one from each of the two setDialogs calls. The
  // start may publish more than once, as modules deliver their lists separately.
  EXPECT_GE(published.size(), 3u);
}

TEST_F(AggregatorTest, AModulesNewListTakesThePlaceOfItsPartAndAHeldListStaysAsItWas) {
  const auto a = imessage->makeDialog("a", "a");
  const auto b = imessage->makeDialog("b", "b");
  const auto c = telegram->makeDialog("c", "c");
  const auto d = whatsapp->makeDialog("d", "d");
  // This dialog is made by the WhatsApp fake but is also listed by iMessage in the last step.
  // There it appears in iMessage's part, so the place depends on the module that lists a dialog,
  // not on the messenger in its id.
  const auto e = whatsapp->makeDialog("e", "e");
  const auto f = whatsapp->makeDialog("f", "f");
  const auto g = telegram->makeDialog("g", "g");
  imessage->dialogsOnInit = {a, b};
  telegram->dialogsOnInit = {c};
  start();

  // The steps build on each other: each replaces the whole list of one module, and merged is the
  // full result after it. For example, with a, b from iMessage and c from Telegram, WhatsApp going
  // from {d, e, f} to {f, d} gives a, b, f, d, c: e is gone, the new order is taken over and the
  // neighbours do not move. An empty list removes the part altogether.
  const struct {
    FakeChatModule* module;
    DialogList list;
    QStringList merged;
  } steps[] = {
      {whatsapp, {d}, {"a", "b", "d", "c"}},
      {whatsapp, {d, e, f}, {"a", "b", "d", "e", "f", "c"}},
      {whatsapp, {f, d}, {"a", "b", "f", "d", "c"}},
      {imessage, {b}, {"b", "f", "d", "c"}},
      {telegram, {c, g}, {"b", "f", "d", "c", "g"}},
      {whatsapp, {}, {"b", "c", "g"}},
      {imessage, {a, b, e}, {"a", "b", "e", "c", "g"}},
  };
  for (const auto& step : steps) {
    step.module->dialogs()->setDialogs(step.list);
    EXPECT_EQ(titles(*aggregator->dialogs().value()), step.merged);
  }

  // Taken after the last step, so it holds a, b, e, c, g. The next change puts d between e and c
  // in the new list and must leave this one alone.
  const auto held = aggregator->dialogs().value();
  whatsapp->dialogs()->setDialogs({d});
  EXPECT_EQ(titles(*held), (QStringList{"a", "b", "e", "c", "g"}));
  EXPECT_EQ(titles(*aggregator->dialogs().value()), (QStringList{"a", "b", "e", "d", "c", "g"}));
}

TEST_F(AggregatorTest, FollowsTheRepositoryOfTheLatestStartOnly) {
  // One module that fails to start must not keep the other two from starting or from forwarding
  // messages.
  imessage->failInit = true;
  std::vector<std::string> uncaught;
  // Set before init() because the start failure is reported to this handler and not thrown to the
  // caller.
  setUncaughtErrorHandler([&](const std::string&, std::exception_ptr error) {
    uncaught.push_back(describeError(error));
  });
  aggregator->init();
  // start() would also wait for iMessage's repository, so this waits for the two modules that can
  // start.
  waitUntil([&] { return whatsapp->dialogs() && telegram->dialogs(); });
  // The handler refers to a local vector, so it must be removed before that vector goes out of
  // scope.
  setUncaughtErrorHandler(nullptr);
  EXPECT_EQ(uncaught, std::vector<std::string>{"Start failed"});
  std::vector<QString> forwarded;
  auto sub = aggregator->addOnNewMessageCallback(
      [&](const NewMessageData& data) { forwarded.push_back(data.messageId.value()); });

  telegram->dialogs()->receive({.messageId = telegram->id("m1"), .dialogId = telegram->id("c")});
  EXPECT_EQ(forwarded.size(), 1u);

  auto* oldRepository = whatsapp->dialogs();
  whatsapp->dialogsOnInit = {whatsapp->makeDialog("e", "e")};
  await(aggregator->reInitModule(MessengerId::whatsapp));
  EXPECT_NE(whatsapp->dialogs(), oldRepository);
  // The other two modules list nothing here, so the merged list is exactly what the new WhatsApp
  // repository delivered.
  EXPECT_EQ(titles(*aggregator->dialogs().value()), QStringList{"e"});

  // Exactly one more entry is expected: none would mean the new repository is not followed, two
  // that it is followed twice.
  whatsapp->dialogs()->receive({.messageId = whatsapp->id("m2"), .dialogId = whatsapp->id("e")});
  EXPECT_EQ(forwarded,
            (std::vector<QString>{telegram->id("m1").value(), whatsapp->id("m2").value()}));
}

TEST_F(AggregatorTest, ReadyCallbacksRunEachTimeAModuleTurnsReady) {
  // Telegram ends its start without being ready, so it must be missing from the first check.
  telegram->statusAfterInit = ChatModuleStatus::unauthorized;
  std::vector<MessengerId> ready;
  auto sub = aggregator->addOnModuleReadyCallback([&](MessengerId id) { ready.push_back(id); });
  start();
  EXPECT_EQ(ready, (std::vector<MessengerId>{MessengerId::imessage, MessengerId::whatsapp}));

  // Each of these steps is checked by its effect on the list: Telegram turning ready adds the
  // third entry, WhatsApp's disconnect adds nothing, and its new start adds the fourth. A module
  // that was ready before is therefore reported again.
  telegram->status().set(ChatModuleStatus::ready);
  whatsapp->status().set(ChatModuleStatus::disconnected);
  await(aggregator->reInitModule(MessengerId::whatsapp));
  EXPECT_EQ(ready, (std::vector<MessengerId>{MessengerId::imessage, MessengerId::whatsapp,
                                             MessengerId::telegram, MessengerId::whatsapp}));
}

TEST(DialogSearchScore, RaisesPersonalDialogsAndTitlesWithTheQuery) {
  FakeChatModule module(MessengerId::telegram);
  struct Case {
    std::optional<QString> title;
    DialogType type;
    std::optional<int> score;
    int expected;
  };
  // The expected values spell out the factors: 8 for a personal dialog, 2 for a title containing
  // the query and another 8 for one starting with it, ignoring case. "Anna" with 60 gives 60 * 8 *
  // 2 * 8 = 7680, and "Joan" gives 960 because "an" is at its end. The scores 49 and 50 show the
  // limit: 49 stays as it is, while 50 is raised. A dialog without a score counts as 40 and is not
  // raised either.
  const std::vector<Case> cases{
      {"Anna", DialogType::user, 60, 60 * 8 * 2 * 8},
      {"ANNA", DialogType::user, 60, 60 * 8 * 2 * 8},
      {"Joan", DialogType::user, 60, 60 * 8 * 2},
      {"Plan", DialogType::group, 60, 60 * 2},
      {"Andes", DialogType::channel, 50, 50 * 2 * 8},
      {"Bob", DialogType::user, 60, 60 * 8},
      {std::nullopt, DialogType::user, 60, 60 * 8},
      {"Anna", DialogType::user, 49, 49},
      {"Anna", DialogType::user, std::nullopt, 40},
  };
  // Counts by index so that a failure can name its row, as several rows share a title.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    const auto dialog = module.makeDialog("d", c.title, c.type, c.score);
    EXPECT_EQ(adjustedSearchScore(*dialog, "an"), c.expected) << "case " << i;
  }
}

TEST_F(AggregatorTest, SearchAsksEveryModuleAndSortsByAdjustedScore) {
  // With "an" the adjusted scores are Anna 7680, Joan 960, Plan 120 and Banana 40, the last one
  // having no score of its own. The order therefore crosses module borders. The untitled dialog x
  // appears in neither search result.
  imessage->dialogsOnInit = {imessage->makeDialog("p", "Plan", DialogType::group, 60),
                             imessage->makeDialog("x", std::nullopt)};
  whatsapp->dialogsOnInit = {whatsapp->makeDialog("a", "Anna", DialogType::user, 60)};
  telegram->dialogsOnInit = {telegram->makeDialog("b", "Banana", DialogType::group),
                             telegram->makeDialog("j", "Joan", DialogType::user, 60)};
  start();

  EXPECT_EQ(titles(await(aggregator->searchDialogs("an"))),
            (QStringList{"Anna", "Joan", "Plan", "Banana"}));
  // Each module gets the query once and unchanged.
  for (const auto& [id, fake] : fakes) EXPECT_EQ(fake->dialogs()->searches, QStringList{"an"});

  // An empty query gives the titled dialogs in merged module order, not sorted by score. The
  // modules are not asked, which is why the count below stays at 1.
  EXPECT_EQ(titles(await(aggregator->searchDialogs(""))),
            (QStringList{"Plan", "Anna", "Banana", "Joan"}));
  EXPECT_EQ(telegram->dialogs()->searches.size(), 1);

  // A failure in one module fails the whole search instead of giving the other modules' results.
  whatsapp->dialogs()->failSearch = true;
  EXPECT_THROW(await(aggregator->searchDialogs("an")), Error);
}

TEST_F(AggregatorTest, SendMarksTheDialogReadWithoutFailingOnIt) {
  start();
  std::vector<std::pair<QString, ChatMarkedAsDoneReason>> done;
  auto sub = aggregator->addOnChatMarkedAsDoneCallback(
      [&](const UnifiedObjectId& id, ChatMarkedAsDoneReason reason) {
        done.emplace_back(id.value(), reason);
      });
  const auto dialogId = telegram->id("c");

  await(aggregator->sendMessage(std::make_shared<const SendTextMessageDTO>(dialogId, "hi")));
  // Marking as read goes on after the send has ended, so its callback has to be waited for.
  waitUntil([&] { return !done.empty(); });
  EXPECT_EQ(telegram->dialogs()->sent.size(), 1u);
  EXPECT_EQ(done.front(), std::pair(dialogId.value(), ChatMarkedAsDoneReason::readAutomatically));

  std::vector<std::string> uncaught;
  setUncaughtErrorHandler([&](const std::string&, std::exception_ptr error) {
    uncaught.push_back(describeError(error));
  });
  // The message itself is sent, so sendMessage must end normally. The failed read mark goes to the
  // uncaught error handler instead.
  telegram->dialogs()->failMarkRead = true;
  await(aggregator->sendMessage(std::make_shared<const SendTextMessageDTO>(dialogId, "again")));
  waitUntil([&] { return !uncaught.empty(); });
  setUncaughtErrorHandler(nullptr);
  EXPECT_EQ(uncaught, std::vector<std::string>{"Mark read failed"});
  EXPECT_EQ(telegram->dialogs()->sent.size(), 2u);
  // Still the one entry from the first send: a read mark that failed must not be announced as
  // done.
  EXPECT_EQ(done.size(), 1u);

  // Here the send itself fails, so the caller gets the error and no read mark is added: the one
  // recorded belongs to the first send.
  telegram->dialogs()->failSends = true;
  EXPECT_THROW(
      await(aggregator->sendMessage(std::make_shared<const SendTextMessageDTO>(dialogId, "x"))),
      Error);
  EXPECT_EQ(telegram->dialogs()->markedRead.size(), 1u);
}

// A module type the aggregator does not hold.
class UnusedModule : public FakeChatModule {
 public:
  using FakeChatModule::FakeChatModule;
};

// Leaves WhatsApp out, so the fixture's whatsapp pointer is null in these tests.
class AggregatorWithoutWhatsappTest : public AggregatorTest {
 protected:
  AggregatorWithoutWhatsappTest()
      : AggregatorTest({MessengerId::imessage, MessengerId::telegram}) {}
};

TEST_F(AggregatorWithoutWhatsappTest, OperationsForAMessengerWithoutModuleFail) {
  start();
  // Made without a module, since this fixture has no WhatsApp fake to ask for an id.
  const auto dialogId = lumra::testing::fakeId(MessengerId::whatsapp, "w");
  const CreateSendLaterMessageDto schedule{dialogId, "later", QDateTime::currentDateTime(),
                                           SendLaterMessageType::regardless};
  // Calls that return a task are awaited inside their lambda, while the others throw directly;
  // wrapping both the same way lets one loop check them. A new operation that needs a module
  // belongs in this table.
  const std::vector<std::pair<const char*, std::function<void()>>> operations{
      {"sendMessage",
       [&] { await(aggregator->sendMessage(std::make_shared<const SendMessageDTO>(dialogId))); }},
      {"createChat", [&] { await(aggregator->createChat(std::nullopt, "hi", {dialogId}, {})); }},
      {"getParticipantsListState", [&] { (void)aggregator->getParticipantsListState(dialogId); }},
      {"getParticipantIdForPersonalDialog",
       [&] { await(aggregator->getParticipantIdForPersonalDialog(dialogId)); }},
      {"getParticipantId", [&] { await(aggregator->getParticipantId(dialogId, dialogId)); }},
      {"getSendLaterMessagesForDialog",
       [&] { (void)aggregator->getSendLaterMessagesForDialog(dialogId); }},
      {"addSendLaterMessage", [&] { await(aggregator->addSendLaterMessage(schedule)); }},
      {"changeSendLaterMessage",
       [&] { await(aggregator->changeSendLaterMessage(schedule, dialogId)); }},
      {"deleteSendLaterMessage",
       [&] { await(aggregator->deleteSendLaterMessage(dialogId, dialogId)); }},
      {"sendLaterMessageNow", [&] { await(aggregator->sendLaterMessageNow(dialogId, dialogId)); }},
      {"getModule", [&] { (void)aggregator->getModule<UnusedModule>(); }},
  };
  for (const auto& [name, operation] : operations)
    EXPECT_EQ(failureOf(operation), "Module not found") << name;
  // Both modules are of the type FakeChatModule, so the lookup by type gives the first in module
  // order.
  EXPECT_EQ(&aggregator->getModule(), imessage);
  EXPECT_EQ(&aggregator->getModule<FakeChatModule>(), imessage);

  // Unlike the operations above, these two accept a missing module: marking as read ends without
  // an error, and the identifier check answers false.
  await(aggregator->markDialogRead(dialogId));
  EXPECT_FALSE(await(aggregator->userIdentificatorIsValid(MessengerId::whatsapp, "+1555")));
  EXPECT_EQ(aggregator->getMessengerIdsFromActiveModules(),
            (std::vector<MessengerId>{MessengerId::imessage, MessengerId::telegram}));
}

TEST_F(AggregatorTest, SendLaterNowNeedsARepositoryAndTheMessage) {
  // The same id serves as dialog and as message, because neither lookup is meant to find anything.
  const auto dialogId = imessage->id("a");
  // The module exists but has not started, so the missing repository is reported before any
  // message is looked for.
  EXPECT_EQ(failureOf([&] { await(aggregator->sendLaterMessageNow(dialogId, dialogId)); }),
            "Dialog repository not found");
  start();
  EXPECT_EQ(failureOf([&] { await(aggregator->sendLaterMessageNow(dialogId, dialogId)); }),
            "Send later message not found");
}

TEST_F(AggregatorTest, SendLaterNowReschedulesUnderANewIdWhenTheSendFails) {
  start();
  const auto dialogId = whatsapp->id("a");
  // Kept in a variable so that the date of the rescheduled message can be compared with it
  // exactly.
  const QDateTime sendDate = QDateTime::currentDateTime().addDays(1);
  const CreateSendLaterMessageDto schedule{dialogId, "Ping", sendDate,
                                           SendLaterMessageType::ifNoReply, whatsapp->id("m9")};
  await(aggregator->addSendLaterMessage(schedule));
  const auto holder = aggregator->getSendLaterMessagesForDialog(dialogId);
  // A copy, because the send below replaces the scheduled message this id comes from.
  const UnifiedObjectId firstId = holder->value()->front().messageId;

  whatsapp->dialogs()->failSends = true;
  // Ends without throwing although the send fails: the message goes back into the schedule, where
  // the same holder shows it.
  await(aggregator->sendLaterMessageNow(dialogId, firstId));
  ASSERT_EQ(holder->value()->size(), 1u);
  const SendLaterMessageEntity again = holder->value()->front();
  // The message is scheduled anew, so the old id no longer names it and later calls need the new
  // one. Text, date, type and the message it depends on must all be carried over.
  EXPECT_NE(again.messageId, firstId);
  EXPECT_EQ(again.messageText, "Ping");
  EXPECT_EQ(again.sendDate, sendDate);
  EXPECT_EQ(again.type, SendLaterMessageType::ifNoReply);
  EXPECT_EQ(again.sendIfNewerThanMessageId, whatsapp->id("m9"));

  whatsapp->dialogs()->failSends = false;
  await(aggregator->sendLaterMessageNow(dialogId, again.messageId));
  EXPECT_TRUE(holder->value()->empty());
  // The fake records successful sends, so the failed first try does not count here.
  ASSERT_EQ(whatsapp->dialogs()->sent.size(), 1u);
  // The list stores messages by their base type, so the cast also checks that a text message was
  // sent.
  const auto* sent = dynamic_cast<const SendTextMessageDTO*>(whatsapp->dialogs()->sent[0].get());
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->messageText, "Ping");
  // The id m9 was a condition for sending and must not turn into a reply.
  EXPECT_FALSE(sent->replyToMessageId);
  // Gives a read mark started in the background the chance to run, since an absence cannot be
  // polled for. Unlike sendMessage, sending a scheduled message must not mark the dialog as read.
  lumra::testing::pumpEvents();
  EXPECT_TRUE(whatsapp->dialogs()->markedRead.empty());
}

TEST_F(AggregatorTest, PersonLookupsAreCachedOnlyWhenFound) {
  start();
  const auto anna = imessage->id("anna");
  const auto bob = imessage->id("bob");
  imessage->participants()->personByPersonalDialog[anna.value()] = 7;

  EXPECT_EQ(await(aggregator->getParticipantIdForPersonalDialog(anna)), 7);
  EXPECT_EQ(await(aggregator->getParticipantIdForPersonalDialog(anna)), 7);
  EXPECT_EQ(aggregator->getParticipantIdForPersonalDialogCached(anna), 7);
  EXPECT_EQ(await(aggregator->getParticipantIdForPersonalDialog(bob)), std::nullopt);
  EXPECT_EQ(await(aggregator->getParticipantIdForPersonalDialog(bob)), std::nullopt);
  EXPECT_EQ(aggregator->getParticipantIdForPersonalDialogCached(bob), std::nullopt);
  // Anna costs one lookup, as her second call is answered from the cache. Bob costs two, because
  // not finding him is not remembered and he may be found later. The Cached getters add none.
  EXPECT_EQ(imessage->participants()->lookups.size(), 3);
}

TEST_F(AggregatorTest, PersonalDialogsOfAPersonAreCachedPerIdList) {
  start();
  const auto tgAccount = telegram->id("u1");
  const auto waAccount = whatsapp->id("u2");
  telegram->participants()->personalDialogByAccount.insert_or_assign(tgAccount.value(),
                                                                     telegram->id("c1"));
  // The WhatsApp account has no personal dialog, so it is left out of the result without failing
  // it.
  const std::vector<UnifiedObjectId> dialogIds{telegram->id("c1")};

  EXPECT_EQ(await(aggregator->findDialogIdsForParticipant({tgAccount, waAccount})), dialogIds);
  EXPECT_EQ(await(aggregator->findDialogIdsForParticipant({tgAccount, waAccount})), dialogIds);
  EXPECT_EQ(aggregator->getCachedDialogIdsForParticipant({tgAccount, waAccount}), dialogIds);
  // The second identical call came from the cache, although one of the two accounts had no dialog.
  EXPECT_EQ(telegram->participants()->lookups.size(), 1);
  // The same accounts in another order count as a different list and are looked up again, which
  // brings both modules to two lookups.
  EXPECT_EQ(await(aggregator->findDialogIdsForParticipant({waAccount, tgAccount})), dialogIds);
  EXPECT_EQ(telegram->participants()->lookups.size(), 2);
  EXPECT_EQ(whatsapp->participants()->lookups.size(), 2);
}

TEST_F(AggregatorTest, DialogLookupsByParticipantsAndId) {
  const auto c = telegram->makeDialog("c", "Chat");
  telegram->dialogsOnInit = {c};
  start();
  telegram->participants()->dialogWithSameParticipants = c->id();

  EXPECT_EQ(await(aggregator->findDialogWithSameParticipants({telegram->id("u1")})), c);
  EXPECT_EQ(
      await(aggregator->findDialogWithSameParticipants({telegram->id("u1"), whatsapp->id("u2")})),
      nullptr);
  EXPECT_EQ(await(aggregator->findDialogWithSameParticipants({})), nullptr);
  // One lookup in total: participants from two messengers and an empty list are answered with null
  // without asking Telegram.
  EXPECT_EQ(telegram->participants()->lookups.size(), 1);

  const auto sender = telegram->makeDialog("s", "Channel sender", DialogType::channel);
  // This dialog is not in the merged list, so finding it by id shows that the lookup goes beyond
  // that list.
  telegram->dialogs()->outsideList = {sender};
  EXPECT_EQ(await(aggregator->getDialogById(c->id())), c);
  EXPECT_EQ(await(aggregator->getDialogById(sender->id())), sender);
  EXPECT_EQ(await(aggregator->getDialogById(whatsapp->id("none"))), nullptr);
}

TEST_F(AggregatorTest, ListLookupFindsTheFirstDialogWithTheIdOnly) {
  const auto a = telegram->makeDialog("a", "A");
  const auto b = telegram->makeDialog("b", "B");
  const auto sameIdOtherMessenger = whatsapp->makeDialog("a", "A on WhatsApp");
  const auto bAgain = telegram->makeDialog("b", "B again");
  // Two traps: index 0 shares the raw id "a" with another messenger's dialog, and index 3 repeats
  // the id of index 2. Looking for Telegram's "a" must give 1, and "b" must give 2.
  const DialogList list = {sameIdOtherMessenger, a, b, bAgain};

  const std::vector<std::pair<UnifiedObjectId, int>> cases = {
      {a->id(), 1}, {b->id(), 2}, {sameIdOtherMessenger->id(), 0}, {telegram->id("none"), -1}};
  for (const auto& [id, index] : cases) {
    SCOPED_TRACE(id.value().toStdString());
    EXPECT_EQ(indexOfDialog(list, id), index);
    // Compares pointers, so for "b" the entry "B again" would fail although its id is equal. An
    // index of -1 goes with a null dialog.
    EXPECT_EQ(dialogWithId(list, id), index < 0 ? nullptr : list[static_cast<std::size_t>(index)]);
  }
  EXPECT_EQ(indexOfDialog({}, a->id()), -1);
}

// A chat page may keep the list past a log-out, which replaces the module's repository.
TEST_F(AggregatorTest, AScheduledMessagesListOutlivesTheRepositoryItCameFrom) {
  const auto dialogId = telegram->id("a");
  // Delivered at each start of the fake, so the same message is there again after the log-out has
  // started the module anew.
  telegram->sendLaterOnInit = {{.messageId = telegram->id("m1"),
                                .dialogId = dialogId,
                                .messageText = "Ping",
                                .sendDate = QDateTime::currentDateTime().addDays(1)}};
  start();
  auto held = aggregator->getSendLaterMessagesForDialog(dialogId);
  ASSERT_TRUE(held->value());
  int changes = 0;
  auto following = held->listen([&](const auto&) { ++changes; });

  await(aggregator->logout());
  // The held list is emptied and its listener told once, so a page still showing it learns that
  // its messages are gone.
  EXPECT_FALSE(held->value()) << "cleared by the log-out";
  EXPECT_EQ(changes, 1);
  const auto fresh = aggregator->getSendLaterMessagesForDialog(dialogId);
  // A new repository brings its own list, so the old one does not fill again and has to be fetched
  // anew.
  EXPECT_NE(fresh.get(), held.get());
  ASSERT_TRUE(fresh->value());
  EXPECT_EQ(fresh->value()->front().messageText, "Ping");

  // The pointer alone keeps the old list now.
  const std::weak_ptr<const ChatModulesAggregator::SendLaterHolder> kept = held;
  EXPECT_FALSE(kept.expired());
  // The subscription ends before the list it listens to is let go.
  following.cancel();
  held.reset();
  // Nothing else may still own the old list, or each log-out would leave one behind.
  EXPECT_TRUE(kept.expired());
}

TEST_F(AggregatorTest, CreateChatGoesToTheFirstParticipantsMessengerElseIMessage) {
  start();
  // Only a phone number is given and no participant id, so there is no messenger to go by and
  // iMessage takes the chat.
  EXPECT_EQ(await(aggregator->createChat(std::nullopt, "hi", {}, {"+1555"})),
            imessage->id("created-1"));
  EXPECT_EQ(await(aggregator->createChat("Team", "hi", {telegram->id("u1")}, {})),
            telegram->id("created-1"));
  EXPECT_EQ(telegram->calls.back(), "createChat Team: hi");
}

// A module whose token send ends when the test says so, also after the module went.
class HeldTokenModule final : public FakeChatModule {
 public:
  // Copies of a Completer share one completion, so the test's own copy can end the sends of all
  // modules, even once the modules are destroyed.
  HeldTokenModule(MessengerId id, Completer<> sent) : FakeChatModule(id), _sent(std::move(sent)) {}
  QCoro::Task<> sendFcmToken(QString) override { co_await _sent.wait(); }

 private:
  Completer<> _sent;
};

// A sign-out ends the aggregator while a token is on its way: the send ending later reads
// nothing of it.
TEST(AggregatorTokenTest, ASendEndingAfterTheAggregatorWentReadsNothingOfIt) {
  Completer<> sent;
  std::vector<std::unique_ptr<ChatModulesAggregator::Module>> modules;
  for (const auto id : {MessengerId::imessage, MessengerId::telegram})
    modules.push_back(std::make_unique<HeldTokenModule>(id, sent));
  auto aggregator = std::make_unique<ChatModulesAggregator>(std::move(modules));
  // The task is kept and not awaited, so the send is still waiting when the aggregator goes.
  auto sending = aggregator->sendFcmToken("token");
  aggregator->dispose();
  aggregator.reset();
  // Resumes the send with the aggregator and its modules already destroyed. It must still run to
  // its end, using nothing that belonged to them.
  sent.complete();
  lumra::testing::waitUntil([&] { return sending.isReady(); });
}

// A module whose close ends when the test says so.
class HeldCloseModule final : public FakeChatModule {
 public:
  using FakeChatModule::FakeChatModule;
  Completer<> closed;
  QCoro::Task<> onAppWillClose() override {
    // Recorded before the wait, so a test can see that the close has begun while it is still held.
    calls.push_back("onAppWillClose");
    co_await closed.wait();
  }
};

// The app quits only after its modules' close: a browser must not outlive it.
TEST(AggregatorCloseTest, ClosesEveryModuleAtOnceAndEndsOnlyOnceAllHaveEnded) {
  std::vector<std::unique_ptr<ChatModulesAggregator::Module>> modules;
  // Raw pointers to reach each module's completer; the aggregator owns the modules.
  std::vector<HeldCloseModule*> held;
  for (const auto id : {MessengerId::imessage, MessengerId::whatsapp, MessengerId::telegram}) {
    auto module = std::make_unique<HeldCloseModule>(id);
    held.push_back(module.get());
    modules.push_back(std::move(module));
  }
  ChatModulesAggregator aggregator(std::move(modules));

  auto closing = aggregator.onAppWillClose();
  // None of the closes has ended yet, so seeing all three calls proves that they run side by side
  // and not one after the other.
  for (auto* module : held) EXPECT_EQ(module->calls, QStringList{"onAppWillClose"});
  // Ends the last and the first module but not the middle one, so neither the order nor a single
  // finished close can end the whole.
  held[2]->closed.complete();
  held[0]->closed.complete();
  // Lets the finished closes be handled first; without it the check below could pass just because
  // nothing had run yet.
  lumra::testing::pumpEvents();
  EXPECT_FALSE(closing.isReady()) << "WhatsApp's close is still running";
  held[1]->closed.complete();
  await(std::move(closing));
  aggregator.dispose();
}

TEST_F(AggregatorTest, LifeCycleReachesEveryModuleInOrder) {
  aggregator->initMappers();
  start();
  await(aggregator->checkConnection());
  await(aggregator->sendFcmToken("token"));
  await(aggregator->onAppWillClose());
  await(aggregator->logout());
  // Each fake keeps its own list of calls, so this checks the order within a module, not between
  // modules. logout() reaches Telegram alone, which is then started again, while the others see
  // nothing of it.
  for (const auto& [id, fake] : fakes) {
    const QStringList expected = id == MessengerId::telegram
                                     ? QStringList{"registerMappers",
                                                   "init",
                                                   "checkConnection",
                                                   "sendFcmToken token",
                                                   "onAppWillClose",
                                                   "logout",
                                                   "init"}
                                     : QStringList{"registerMappers", "init", "checkConnection",
                                                   "sendFcmToken token", "onAppWillClose"};
    EXPECT_EQ(fake->calls, expected) << logName(id).toStdString();
  }
  // The start after the log-out has completed by the time logout() ends.
  EXPECT_EQ(telegram->status().value(), ChatModuleStatus::ready);
  // An id must survive being turned into its string value and back.
  EXPECT_EQ(UnifiedObjectId::fromValue(whatsapp->id("w").value()), whatsapp->id("w"));
}

}  // namespace
}  // namespace lumra::core
