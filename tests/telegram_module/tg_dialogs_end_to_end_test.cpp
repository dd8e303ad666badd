/*
 * Runs the chat module end to end over a scripted TDLib with a real dialogs repository and store.
 * A test builds the module with a factory that puts the repository over the account's providers,
 * plays rules that say how TDLib answers, awaits init and then waits for the list to take shape.
 * What is checked is what comes out at the far end: listed dialogs, paged histories, and the
 * requests the scripted library recorded. Some tests write their rules by hand, others generate an
 * account from seed dialogs. One test stands apart and calls the scripted history paging directly,
 * because the paged tests lean on its rules.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <set>

#include "dialogs_fixture.h"
#include "telegram/engine/client/tdlib_client_worker.h"
#include "telegram/engine/media/message_type_utils.h"
#include "telegram/module/send_later/tg_send_later_repository.h"
#include "telegram_test_support.h"
#include "testing/fake_tdjson/chat_history_page.h"
#include "testing/fake_tdjson/scripted_account.h"
#include "tg_module_fixture.h"

namespace lumra::telegram {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::await;
using testing::FakeTdjson;
using testing::waitUntil;

// The module over the scripted library with the real dialogs repository.
class TgDialogsEndToEndTest : public testing::TgModuleTest {
 protected:
  // The stores must be open before a test calls its factory, since the repository is made from
  // them.
  void SetUp() override { stores.open(); }
  void TearDown() override {
    // The base class takes the module down first, and with it the repository that works on the
    // stores. Closing the stores before that would pull them away from a live repository.
    TgModuleTest::TearDown();
    stores.close();
  }

  // The module over the scripted TDLib and the real dialogs store.
  void makeScriptedModule() {
    makeModule(testing::fakeTdjsonPath(), [this](ProvidersOf providers) {
      // Copied before the move below empties the parameter, so a test can ask the account's
      // providers directly and bypass the repository.
      accountProviders = providers;
      auto made = stores.repository(AccountSources::of(std::move(providers)));
      // The module takes ownership, so only a plain pointer stays here. It is valid until TearDown
      // destroys the aggregator, and it stays null in tests that pass makeModule a factory of
      // their own.
      repository = made.get();
      return std::unique_ptr<core::DialogsRepository<core::UnifiedDialogEntity>>(std::move(made));
    });
  }

  // The module over an account generated from `seed`, started, with every seed chat listed.
  void startGeneratedAccount(const std::vector<testing::SeedDialog>& seed) {
    makeScriptedModule();
    // The script goes in before init, so that the first requests of the start already find their
    // answers.
    FakeTdjson::play(testing::scriptedAccount(seed, false).toStdString());
    await(module->init());
    waitUntil([&] { return listed(seed.size()); });
  }
  bool listed(std::size_t chats) const {
    // The list has no value before the first publish, hence the check ahead of the size. The count
    // must match exactly, so an extra chat keeps the wait going just as a missing one does.
    return repository->dialogs().value() && repository->dialogs().value()->size() == chats;
  }
  // The TDLib id of the only chat listed.
  std::int64_t onlyChat() const {
    // Needs a list that is already published and not empty, which startGeneratedAccount guarantees
    // for a seed of one chat.
    return repository->dialogs().value()->front()->id().as<core::TelegramObjectId>().nativeValue();
  }

  testing::DialogsStores stores;
  TgDialogsRepository* repository = nullptr;
  ProvidersOf accountProviders;
};

// A script holds one JSON rule per line. dump() without an indent writes no line breaks, so the
// newline added here is the only one in the rule.
std::string line(json rule) { return rule.dump() + "\n"; }

// The chats the scripted account lists, as getChat gives them.
std::string chatAnswers() {
  // Shared by both chats below: neither is muted, and neither has a mute time of its own.
  const json settings = {{"@type", "chatNotificationSettings"}, {"use_default_mute_for", true}, {"mute_for", 0}};
  const json chats[] = {{{"@type", "chat"}, {"id", 2000}, {"title", "Bo Hart"}, {"unread_count", 1},
                         {"type", {{"@type", "chatTypePrivate"}, {"user_id", 2000}}},
                         {"notification_settings", settings}},
                        {{"@type", "chat"}, {"id", -1001234}, {"title", "Reading club"}, {"unread_count", 0},
                         {"type", {{"@type", "chatTypeSupergroup"}, {"supergroup_id", 1234}, {"is_channel", false}}},
                         {"notification_settings", settings}}};
  std::string rules;
  // Each rule matches on the chat id as well as the request type, so a getChat for 2000 can't be
  // given the answer meant for -1001234.
  for (const json& chat : chats)
    rules += json{{"on", {{"@type", "getChat"}, {"chat_id", chat["id"]}}}, {"answer", chat}, {"repeat", true}}.dump() + "\n";
  return rules;
}

json addedToMainList(std::int64_t chatId) {
  return {{"@type", "updateChatAddedToList"}, {"chat_id", chatId}, {"chat_list", {{"@type", "chatListMain"}}}};
}

// Follows one account from its first listing to a sent message, with rules written by hand. The
// factory here doesn't fill the fixture's repository pointer, so the test goes through
// module->dialogsRepository().
TEST_F(TgDialogsEndToEndTest, TheAccountsChatsAreListedAndASentMessageBecomesTheirLast) {
  makeModule(testing::fakeTdjsonPath(), [this](ProvidersOf providers) {
    return std::unique_ptr<core::DialogsRepository<core::UnifiedDialogEntity>>(
        stores.repository(AccountSources::of(std::move(providers))));
  });
  const std::string rules =
      chatAnswers() +
      line({{"on", {{"@type", "loadChats"}}},
            {"emit", {addedToMainList(2000), addedToMainList(-1001234)}},
            {"also", true}}) +
      line({{"on", {{"@type", "sendMessage"}}}, {"reply", "sentMessage"}, {"user_id", 1000}, {"delay_ms", 50}, {"repeat", true}});
  FakeTdjson::playScripts({"common", "signed_in", "chats"}, rules);
  await(module->init());

  auto& dialogs = *module->dialogsRepository();
  waitUntil([&] { return dialogs.dialogs().value()->size() == 2; });
  std::vector<QString> titles;
  for (const auto& dialog : *dialogs.dialogs().value())
    titles.push_back(dialog->primaryInfo()->title().value_or(""));
  EXPECT_EQ(titles, (std::vector<QString>{"Bo Hart", "Reading club"}));
  // This dialog is kept across the send on purpose. The wait at the end reads the same object, so
  // it passes only if the repository updates the dialog in place.
  const auto bo = dialogs.dialogs().value()->front();
  EXPECT_EQ(bo->lastMessagePreview()->messageText(), "Lunch at noon?");
  EXPECT_EQ(bo->unreadCount(), 1);

  await(dialogs.sendMessage(std::make_shared<const core::SendTextMessageDTO>(
      core::TelegramObjectId(2000), "On my way")));
  // Pending first, then sent under the id Telegram gave it.
  ASSERT_EQ(sent("sendMessage").size(), 1u);
  // The text alone can't tell the pending message from the sent one, so the wait also asks for an
  // id other than 1.
  waitUntil([&] {
    const auto& preview = bo->lastMessagePreview();
    return preview->messageText() == "On my way" && preview->messageId() != core::TelegramObjectId(1);
  });
}

TEST_F(TgDialogsEndToEndTest, AMessageScheduledThroughTheAggregatorIsListedButNotTheChatsLast) {
  // The third argument supplies a send-later repository over the same account, which the
  // aggregator needs to schedule anything in this module.
  makeModule(
      testing::fakeTdjsonPath(),
      [this](ProvidersOf providers) {
        return std::unique_ptr<core::DialogsRepository<core::UnifiedDialogEntity>>(
            stores.repository(AccountSources::of(std::move(providers))));
      },
      scheduledMessages);
  const std::string rules =
      chatAnswers() +
      line({{"on", {{"@type", "loadChats"}}}, {"emit", {addedToMainList(2000)}}, {"also", true}}) +
      line({{"on", {{"@type", "sendMessage"}}}, {"reply", "sentMessage"}, {"user_id", 1000}, {"delay_ms", 50}, {"repeat", true}});
  FakeTdjson::playScripts({"common", "signed_in", "chats"}, rules);
  await(module->init());
  auto& dialogs = *module->dialogsRepository();
  waitUntil([&] { return dialogs.dialogs().value()->size() == 1; });
  const auto bo = dialogs.dialogs().value()->front();

  const auto sendAt = QDateTime::currentDateTime().addDays(1);
  await(aggregator->addSendLaterMessage({.dialogId = core::TelegramObjectId(2000),
                                         .messageText = "Happy birthday!",
                                         .sendDate = sendAt,
                                         .type = core::SendLaterMessageType::ifNoReply}));
  // The schedule is kept per chat. This refers to the observable entry of chat 2000, so the wait
  // below sees the list change without looking it up again.
  auto& listed = module->sendLaterRepository()->sendLaterMessages()[core::TelegramObjectId(2000)];
  waitUntil([&] { return listed.value() && listed.value()->size() == 1; });
  EXPECT_EQ(listed.value()->front().messageText, "Happy birthday!");
  // Compared in whole seconds because Telegram dates carry no milliseconds, while
  // currentDateTime() does.
  EXPECT_EQ(listed.value()->front().sendDate.toSecsSinceEpoch(), sendAt.toSecsSinceEpoch());
  // Checked only after the scheduled message is listed. Any earlier, the old preview would prove
  // nothing, as the new message might simply not have arrived yet.
  EXPECT_EQ(bo->lastMessagePreview()->messageText(), "Lunch at noon?");
}

// Messages 10 down to 1, newest first.
json tenMessages() {
  json history = json::array();
  for (int id = 10; id >= 1; --id) history.push_back({{"id", id}});
  return history;
}

std::vector<std::int64_t> idsOf(const json& page) {
  std::vector<std::int64_t> ids;
  for (const auto& message : page["messages"]) ids.push_back(message["id"]);
  return ids;
}

// Calls chatHistoryPage directly, with no module and no event loop.
TEST(ScriptedHistoryTest, APageStartsBelowTheMessageItIsFromAndMovesNewerByTheOffset) {
  struct Case {
    std::int64_t from;
    int offset;
    int limit;
    std::vector<std::int64_t> ids;
  };
  // Take from 7, offset -2, limit 4: with no offset the page would start at 6, just below 7. Two
  // places newer is 8, and four messages from there are 8, 7, 6, 5.
  const Case cases[] = {
      {0, 0, 3, {10, 9, 8}},
      // From the newest end the offset shortens the page.
      {0, -2, 3, {10}},
      {99, -1, 3, {10, 9}},
      // The message itself only comes with a negative offset.
      {7, 0, 3, {6, 5, 4}},
      {7, -1, 3, {7, 6, 5}},
      {7, -2, 4, {8, 7, 6, 5}},
      {10, -19, 20, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
      {2, 0, 20, {1}},
      {1, 0, 20, {}},
  };
  for (const auto& c : cases) {
    const json request = {{"@type", "getChatHistory"}, {"from_message_id", c.from}, {"offset", c.offset}, {"limit", c.limit}};
    // The request is printed on failure, since the cases have no names to tell them apart.
    EXPECT_EQ(idsOf(testing::chatHistoryPage(tenMessages(), request)), c.ids) << request.dump();
  }
  // A hundred at most.
  json many = json::array();
  for (int id = 300; id >= 1; --id) many.push_back({{"id", id}});
  EXPECT_EQ(testing::chatHistoryPage(many, {{"from_message_id", 0}, {"offset", 0}, {"limit", 500}})["messages"].size(), 100u);
  // Each pair breaks one bound: a limit of zero, an offset above zero, an offset of -6 that
  // reaches further than its limit of 5, and an offset of -100, refused even though the limit of
  // 100 matches it.
  for (const auto& [offset, limit] : {std::pair{0, 0}, {1, 5}, {-6, 5}, {-100, 100}}) {
    const auto answer = testing::chatHistoryPage(tenMessages(), {{"from_message_id", 5}, {"offset", offset}, {"limit", limit}});
    EXPECT_EQ(answer["@type"], "error") << offset << " " << limit;
    EXPECT_EQ(answer["code"], 400);
  }
}

TEST_F(TgDialogsEndToEndTest, TheScriptedAccountsChatListsAMessageOfEachKindDownToItsFirstAndASentOneHeadsIt) {
  startGeneratedAccount({{.messenger = core::MessengerId::telegram,
                          .id = "1",
                          .title = "Ann Ek",
                          .preview = "See you there",
                          .minutesAgo = 5}});
  // Read before anything is sent, while the seeded chat is the only one in the list.
  const auto chatId = onlyChat();

  auto& list = repository->getMessagesState(chatId);
  await(list.openChat());
  // Five pages is a bound, not an expected number. Should the key never run out, the loop still
  // ends and the assertion below fails instead of the test hanging.
  for (int page = 0; page < 5 && list.nextPageKey(); ++page) {
    list.requestNextPage();
    // The next page key is only read again once loading is over, otherwise the loop could ask for
    // the same page twice.
    waitUntil([&] { return !list.isLoading(); });
  }
  ASSERT_FALSE(list.nextPageKey());
  std::vector<std::string> kinds;
  std::set<std::int64_t> ids;
  for (const auto& state : list.messages()) {
    kinds.push_back(state->value()["content"]["@type"]);
    ids.insert(state->id());
  }
  // The set drops duplicates, so equal sizes show that no message came back on two pages.
  EXPECT_EQ(ids.size(), kinds.size());
  EXPECT_EQ(kinds.size(), 12u);
  for (const char* kind : {"messagePhoto", "messageVideo", "messageSticker", "messageVoiceNote",
                           "messageDocument", "messageCall"})
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;
  // The list runs from newest to oldest: the seed's preview heads it and the opening line of the
  // conversation closes it.
  EXPECT_EQ(list.messages().front()->value()["content"]["text"]["text"], "See you there");
  EXPECT_EQ(list.messages().back()->value()["content"]["text"]["text"], "Hi! Do you have a minute?");

  // Sent through the aggregator, not the repository, so the routing by chat id to this module is
  // covered too.
  await(aggregator->sendMessage(std::make_shared<const core::SendTextMessageDTO>(
      core::TelegramObjectId(chatId), "On my way")));
  waitUntil([&] { return repository->dialogs().value()->front()->lastMessagePreview()->messageText() == "On my way"; });
  // Asks the provider from message 0, the newest end. The account itself must now hold the 12
  // messages from before plus the sent one, 13 in all.
  const auto newest = await(accountProviders().messages.getHistory(chatId, 0, 0));
  ASSERT_EQ(newest.size(), 13u);
  EXPECT_EQ(newest.front()["content"]["text"]["text"], "On my way");
}

TEST_F(TgDialogsEndToEndTest, TheGeneratedAccountStaysSignedInWhenItsClientClosesUntilALogOut) {
  startGeneratedAccount({{.messenger = core::MessengerId::telegram,
                          .id = "1",
                          .title = "Ann Ek",
                          .preview = "See you there",
                          .minutesAgo = 5}});

  // A GUI thread that answers no heartbeat for a while has its client closed; the account
  // comes back on a new client as TDLib's database kept it, with no sign-in.
  const auto closedBySilence = [] {
    // A close the client worker sent on its own carries kSelfCloseExtra. Looking for that value
    // keeps an ordinary close from passing for one caused by silence.
    for (const auto& request : FakeTdjson::sent())
      if (request.value("@type", "") == "close" &&
          request.value("@extra", 0u) == TdlibClientWorker::kSelfCloseExtra)
        return true;
    return false;
  };
  // This wait has to hold the GUI thread. waitUntil would let it keep answering heartbeats, and
  // the close being waited for would not come.
  ASSERT_TRUE(testing::blockUntil(closedBySilence, 60s));
  // The second setTdlibParameters shows that a new client has started, and the listed chat that it
  // has its data back. Only then does the authorization state below belong to the new client.
  waitUntil([&] { return sent("setTdlibParameters").size() == 2 && listed(1); });
  EXPECT_TRUE(std::holds_alternative<AuthorizationStateReady>(auth().state()));

  // A log-out does end the signed-in account: the next client signs in again.
  await(aggregator->logout(), 30s);
  // Waiting for the password is a step of signing in, so reaching it shows the next client did not
  // come back as the old account.
  waitUntil([&] {
    try {
      return std::holds_alternative<AuthorizationStateWaitingPassword>(auth().state());
    } catch (const std::exception&) {
      return false;  // the next account is not up yet
    }
  });
}

TEST_F(TgDialogsEndToEndTest, EveryGeneratedHistoryHoldsItsUnreadMessages) {
  std::vector<testing::SeedDialog> seed;
  // The counts go from nothing unread to 163, which is more than the hundred messages
  // chatHistoryPage gives at most. They also set the ages, 5, 8, 45 and 168 minutes, so no two
  // chats are equally old.
  for (const int unread : {0, 3, 40, 163})
    seed.push_back({.messenger = core::MessengerId::telegram,
                    .id = QString::number(unread),
                    .title = QStringLiteral("Chat %1").arg(unread),
                    .preview = "Hello",
                    .minutesAgo = 5 + unread,
                    .unread = unread});
  startGeneratedAccount(seed);
  for (const auto& dialog : *repository->dialogs().value()) {
    const auto chatId = dialog->id().as<core::TelegramObjectId>().nativeValue();
    std::set<std::int64_t> ids;
    std::int64_t from = 0;
    // Walks from the newest message to the first. A page starts below the message it is asked
    // from, so handing on the oldest id of each page moves steadily back until an empty page ends
    // the loop.
    for (;;) {
      const auto page = await(accountProviders().messages.getHistory(chatId, from, 0));
      if (page.empty()) break;
      for (const auto& message : page) ids.insert(message["id"].get<std::int64_t>());
      from = page.back()["id"];
    }
    // At least as many, not exactly: a history may hold messages already read. Distinct ids are
    // counted, so a repeated message can't make up for a missing one.
    EXPECT_GE(std::ssize(ids), dialog->unreadCount().value_or(0)) << chatId;
  }
}

TEST_F(TgDialogsEndToEndTest, TheGeneratedAccountFindsItsPeopleAndCreatesChatsAtOnce) {
  // Lea Voss has no chat of her own and appears only as the sender in the group's preview, yet the
  // lookups below expect her to be known.
  startGeneratedAccount({{.messenger = core::MessengerId::telegram,
                          .id = "1",
                          .title = "Bo Hart",
                          .preview = "Lunch?",
                          .minutesAgo = 5},
                         {.messenger = core::MessengerId::telegram,
                          .id = "2",
                          .title = "Hikers",
                          .group = true,
                          .preview = "Lea Voss: Sunday?",
                          .minutesAgo = 9}});
  const auto& bo =
      *std::find_if(repository->dialogs().value()->begin(), repository->dialogs().value()->end(),
                    [](const auto& dialog) { return !dialog->isGroup(); });
  // The id is copied out now because bo refers into the list as it stands, and creating the group
  // publishes a new one.
  const auto boChat = bo->id().as<core::TelegramObjectId>().nativeValue();

  // Each check answers well before the request time-out, an unknown one included.
  QElapsedTimer answering;
  answering.start();
  // The two spellings of Bo's number differ only in punctuation, 1 555 100 2001 either way, so
  // both must find him.
  const std::pair<const char*, bool> identifiers[] = {
      {"bo_hart", true},  {"+1 (555) 100-2001", true}, {"15551002001", true},
      {"lea_voss", true}, {"nobody_here", false},      {"+1 555 999-0000", false}};
  for (const auto& [identifier, known] : identifiers)
    EXPECT_EQ(await(module->userIdentificatorIsValid(identifier)), known) << identifier;
  // The limit covers the six lookups together. A single one that ran into its time-out would be
  // enough to break it.
  EXPECT_LT(answering.elapsed(), 5000);

  // One person means a private chat, and Bo already has one, so its id has to come back instead of
  // a new chat.
  EXPECT_EQ(await(module->createChat(std::nullopt, "Hi", {}, {"bo_hart"})),
            core::TelegramObjectId(boChat));
  // Two people make a new basic group of its own id.
  const auto group =
      await(module->createChat("Trip crew", "Who is in?", {}, {"bo_hart", "lea_voss"}));
  EXPECT_NE(group, core::TelegramObjectId(boChat));
  // It joins the main list under its title, the greeting its last message, said by "You" as
  // a group's previews name their sender.
  waitUntil([&] {
    // The group may not be listed yet, or may be listed before its title and greeting are in. Both
    // cases return false and the wait goes on.
    for (const auto& dialog : *repository->dialogs().value())
      if (dialog->id() == group)
        return dialog->primaryInfo()->title() == QString("Trip crew") &&
               dialog->lastMessagePreview()->messageText() == "You: Who is in?";
    return false;
  });
  const auto created = sent("createNewBasicGroupChat");
  // Exactly one request, which also shows that writing to Bo alone did not create a group.
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created.front()["user_ids"].size(), 2u);
  // A chat made while running has an empty schedule, answered before the request time-out.
  answering.restart();
  const auto groupChat = group.as<core::TelegramObjectId>().nativeValue();
  EXPECT_TRUE(await(accountProviders().scheduledMessages.getScheduledMessages(groupChat)).empty());
  EXPECT_LT(answering.elapsed(), 5000);
}

TEST_F(TgDialogsEndToEndTest, SentPhotosAndFilesComeBackAsTheirKindOverTheSentFile) {
  startGeneratedAccount({{.messenger = core::MessengerId::telegram,
                          .id = "1",
                          .title = "Bo Hart",
                          .preview = "Lunch?",
                          .minutesAgo = 5}});
  const auto chatId = onlyChat();

  testing::TempDir files;
  const QString photo = files.file("summit.png");
  // The odd size of 40 by 30 is read back from the sent photo at the end, where swapped or default
  // dimensions would show.
  ASSERT_TRUE(QImage(40, 30, QImage::Format_RGB32).save(photo));
  const QString document = files.file("plan.pdf");
  QFile pdf(document);
  ASSERT_TRUE(pdf.open(QIODevice::WriteOnly) && pdf.write(QByteArray(1234, 'x')) == 1234);
  // Closing flushes the bytes to disk, so the message built from this path finds the complete
  // file.
  pdf.close();
  // fileAt lists the steps from the message content down to its file object, which sits at a
  // different depth for each kind.
  struct Case {
    json input;
    const char* kind;
    std::vector<std::string> fileAt;
  };
  // The order matters after the loop: the photo goes first, so it ends up one place below the
  // document.
  const Case cases[] = {
      {await(MessageTypeUtils::toMessagePhoto(photo)),
       "messagePhoto",
       {"photo", "sizes", "0", "photo"}},
      {MessageTypeUtils::toMessageDocument(document), "messageDocument", {"document", "document"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    await(accountProviders().messages.sendMessage(chatId, c.input));
    json newest;
    // Until the sent message arrives, the front is still the previous one. Waiting for the kind
    // skips it, and newest keeps the last page head read for the checks below.
    waitUntil([&] {
      newest = await(accountProviders().messages.getHistory(chatId, 0, 0)).front();
      return newest["content"]["@type"] == c.kind;
    });
    json file = newest["content"];
    // For a photo this reads content["photo"]["sizes"][0]["photo"]. The step "0" needs a number
    // because a JSON array can't be indexed by a string. Assigning a child over its own parent
    // works since nlohmann's assignment takes its argument by value.
    for (const auto& step : c.fileAt) file = step == "0" ? file[0] : file[step];
    EXPECT_TRUE(file["local"]["is_downloading_completed"].get<bool>());
    EXPECT_GT(file["size"].get<std::int64_t>(), 0);
    // Only the names are compared, so the account is free to keep the file in another folder.
    EXPECT_EQ(QFileInfo(QString::fromStdString(file["local"]["path"])).fileName(),
              QFileInfo(c.kind == std::string("messagePhoto") ? photo : document).fileName());
  }
  // Index 0 is the document sent last, index 1 the photo before it.
  const json sentPhoto = await(accountProviders().messages.getHistory(chatId, 0, 0))[1]["content"];
  EXPECT_EQ(sentPhoto["photo"]["sizes"][0]["width"], 40);
  EXPECT_EQ(sentPhoto["photo"]["sizes"][0]["height"], 30);
}

}  // namespace
}  // namespace lumra::telegram
