#include "whatsapp/module/wa_chat_messages_state.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>

#include "tests/whatsapp/wa_module_stores.h"
#include "tests/whatsapp/whatsapp_client_fixture.h"
#include "wa_test_ids.h"
#include "whatsapp/module/whatsapp_message_id.h"
#include "whatsapp/module/whatsapp_wid.h"

namespace lumra::whatsapp {
namespace {

using nlohmann::json;
using Suggestions = WaChatMessagesState::Suggestions;

constexpr auto kStranger = "4915100000002@c.us";

// The types a page leaves out, by their wire texts.
const std::vector<std::string> kHiddenTypes = {"unknown",
                                               "buttons_response",
                                               "broadcast_notification",
                                               "debug",
                                               "e2e_notification",
                                               "gp2",
                                               "group_notification",
                                               "interactive",
                                               "native_flow",
                                               "notification_template",
                                               "protocol",
                                               "reaction",
                                               "template_button_reply",
                                               "poll_creation",
                                               "pinned_message"};

// A chat's message list on a signed-in fake web client in a real headless Chromium, with the
// real feature stores over SQLite.
class WaChatMessagesStateTest : public SignedInClientTest {
 protected:
  void SetUp() override {
    SignedInClientTest::SetUp();
    stores = std::make_unique<WaModuleStores>(cache);
    media = std::make_unique<WaMediaCacheRepository>(*client, cache.file("whatsapp_cache/media"),
                                                     stores->preferences);
  }
  void TearDown() override {
    lists.clear();
    media.reset();
    stores.reset();
    SignedInClientTest::TearDown();
  }

  WaChatMessagesState& newList(const QString& chat,
                               core::DialogType type = core::DialogType::user) {
    lists.push_back(std::make_unique<WaChatMessagesState>(WidModel::fromSerialized(chat),
                                                          *stores->suggestions, *client, type,
                                                          *media, stores->people));
    return *lists.back();
  }
  void addChat(const QString& id, json fields = json::object()) {
    fields["id"] = id;
    fake("addChat(args[0])", {fields});
  }
  // Written `t` seconds after 1970.
  QString addMessage(const QString& chat, const QString& id, qint64 t,
                     json fields = json::object()) {
    fields.update({{"chat", chat}, {"id", id}, {"t", t}});
    if (!fields.contains("body")) fields["body"] = id;
    return fake("addMessage(args[0])", {fields}).get<QString>();
  }
  // The page's own record of the newest message of `chat`.
  MessageModel newestOnPage(const QString& chat) {
    return run(client->getMessages(chat, {.limit = 1})).front();
  }
  static MessageModelStatePtr stateOf(const WaChatMessagesState& list, const QString& id) {
    for (const auto& state : list.messages())
      if (state->message().id.id == id) return state;
    return nullptr;
  }
  static QStringList ids(const WaChatMessagesState& list) {
    QStringList out;
    for (const auto& state : list.messages()) out << state->message().id.id;
    return out;
  }
  static void requestPage(WaChatMessagesState& list) {
    list.requestNextPage();
    testing::waitUntil([&] { return !list.isLoading(); }, kDeadline);
  }

  std::unique_ptr<WaModuleStores> stores;
  std::unique_ptr<WaMediaCacheRepository> media;
  std::vector<std::unique_ptr<WaChatMessagesState>> lists;
};

TEST_F(WaChatMessagesStateTest, PagesOfHiddenMessagesGoOnUntilThePageAnswersNothing) {
  addChat(kChat);
  addMessage(kChat, "plain", 1000);
  addMessage(kChat, "untyped", 1001, {{"type", nullptr}});
  // The twenty newest are of hidden types, every one of the fifteen among them.
  for (int i = 0; i < 20; ++i)
    addMessage(kChat, QStringLiteral("hidden%1").arg(i), 2000 + i,
               {{"type", kHiddenTypes[i % kHiddenTypes.size()]}});
  auto& list = newList(kChat);

  requestPage(list);
  EXPECT_TRUE(list.messages().empty());
  ASSERT_TRUE(list.nextPageKey() && *list.nextPageKey());
  EXPECT_EQ((*list.nextPageKey())->id, "hidden0");

  requestPage(list);
  EXPECT_EQ(ids(list), (QStringList{"untyped", "plain"}));
  ASSERT_TRUE(list.nextPageKey() && *list.nextPageKey());
  EXPECT_EQ((*list.nextPageKey())->id, "plain");

  requestPage(list);
  EXPECT_FALSE(list.nextPageKey());
  EXPECT_EQ(ids(list), (QStringList{"untyped", "plain"}));
  EXPECT_FALSE(list.error());

  // A page that fails is the list's error, not the caller's.
  run(client->evaluate("() => { window.WWebJS.getChat = () => { throw new Error('Boom'); }; }"));
  auto& failing = newList(kChat);
  EXPECT_NO_THROW(run(failing.loadFirstPage()));
  EXPECT_TRUE(failing.error());
  EXPECT_TRUE(failing.messages().empty());
}

// A chat reopened before its first page came reloads its list, and the chat's row may ask for
// the first page as well: an answer the list no longer waits for is dropped, so no message is
// listed twice.
TEST_F(WaChatMessagesStateTest, APageAskedForAgainWhileOnItsWayListsEachMessageOnce) {
  addChat(kChat);
  for (int i = 0; i < 3; ++i) addMessage(kChat, QStringLiteral("m%1").arg(i), 1000 + i);
  const std::vector<std::pair<const char*, std::function<void(WaChatMessagesState&)>>> asksAgain = {
      {"reloaded",
       [](WaChatMessagesState& list) {
         list.reset(std::nullopt);
         list.requestNextPage();
       }},
      {"first page from the row", [this](WaChatMessagesState& list) { run(list.loadFirstPage()); }},
  };
  for (const auto& [name, askAgain] : asksAgain) {
    auto& list = newList(kChat);
    list.requestNextPage();
    askAgain(list);
    requestPage(list);
    // The page past the oldest answers after the earlier ones.
    requestPage(list);
    EXPECT_EQ(ids(list), (QStringList{"m2", "m1", "m0"})) << name;
    EXPECT_FALSE(list.nextPageKey()) << name;
    EXPECT_FALSE(list.error()) << name;
  }
}

// The reply suggestions: cached ones come with the first page, a request carries the twenty
// newest messages oldest first, and a revocation clears them.
TEST_F(WaChatMessagesStateTest, SuggestionsAskForTheNewestMessagesAndComeFromTheCache) {
  addChat(kGroup, {{"members", {kAnn, kStranger}}});
  const auto ann = run(stores->people.fetchParticipantByMessengerParticipant(
      toObjectId(WidModel::fromSerialized(kAnn)), "Ann", {}, {}));
  qint64 t = 1000;
  addMessage(kGroup, "older1", ++t, {{"author", kAnn}});
  addMessage(kGroup, "older2", ++t, {{"author", kAnn}});
  struct Sent {
    const char* id;
    json fields;
    const char* userId;
    const char* userName;
    const char* text;
  };
  const QString stranger =
      "WidModel(server: c.us, user: 4915100000002, serialized: 4915100000002@c.us)";
  std::vector<Sent> sent = {
      {"own", {{"fromMe", true}, {"body", "Mine"}}, "0", "Author", "Mine"},
      {"ann", {{"author", kAnn}, {"body", "From Ann"}}, "1", "Ann", "From Ann"},
      {"stranger", {{"author", kStranger}, {"body", "Hello"}}, nullptr, nullptr, "Hello"},
      {"voice", {{"author", kAnn}, {"type", "ptt"}, {"body", ""}}, "1", "Ann", "voice message"},
      {"untyped",
       {{"author", kAnn}, {"type", nullptr}, {"body", nullptr}},
       "1",
       "Ann",
       "Unknown message"},
  };
  for (int i = 0; i < 15; ++i) {
    const auto id = "filler" + std::to_string(i);
    sent.push_back({nullptr, {{"author", kAnn}, {"body", id}}, "1", "Ann", nullptr});
    sent.back().fields["id"] = id;
  }
  for (auto& message : sent) {
    const QString id = message.id ? message.id : message.fields["id"].get<QString>();
    addMessage(kGroup, id, ++t, message.fields);
  }
  ASSERT_EQ(ann.id, 1);

  auto& list = newList(kGroup, core::DialogType::group);
  run(list.loadFirstPage());
  run(list.updateMessagesSuggestions());
  ASSERT_EQ(stores->suggestionRequests().size(), 1u);
  const auto request = stores->suggestionRequests().front();
  EXPECT_EQ(request["chatType"], "group");
  ASSERT_EQ(request["messages"].size(), 20u);
  for (std::size_t i = 0; i < sent.size(); ++i) {
    const auto& message = request["messages"][i];
    const auto& expected = sent[i];
    SCOPED_TRACE(message.dump());
    EXPECT_EQ(message["userId"].get<QString>(), expected.userId ? expected.userId : stranger);
    EXPECT_EQ(message["userName"].get<QString>(), expected.userName ? expected.userName : stranger);
    if (expected.text) {
      EXPECT_EQ(message["messageText"], expected.text);
    }
    EXPECT_EQ(message["isFromAuthor"], i == 0);
  }
  EXPECT_EQ(list.suggestions().data(), (Suggestions{{"Sure!"}}));

  // Another list of the chat finds the answer for its newest message in the cache.
  auto& again = newList(kGroup, core::DialogType::group);
  run(again.loadFirstPage());
  testing::waitUntil([&] { return again.suggestions().data() == Suggestions{{"Sure!"}}; },
                     kDeadline);
  EXPECT_EQ(stores->suggestionRequests().size(), 1u);

  const auto newest = *again.newestMessage();
  again.onMessageRevoked(newest);
  EXPECT_EQ(again.messages().size(), 19u);
  EXPECT_NE(again.messages().front()->message().id, newest.id);
  EXPECT_EQ(again.suggestions().data(), Suggestions{});
}

// Live messages, reactions and edits change only a list that has its first page.
TEST_F(WaChatMessagesStateTest, LiveChangesApplyToTheLoadedMessages) {
  addChat(kChat);
  addMessage(kChat, "first", 1000);
  addMessage(kChat, "second", 1001);
  auto& list = newList(kChat);
  int changes = 0;
  const auto counting = list.listen([&] { ++changes; });

  MessageModel notice = newestOnPage(kChat);
  notice.id = {.id = "notice", .fromMe = false, .remote = kChat, .serialized = "x_notice"};
  notice.type = MessageTypes::gp2;
  list.onNewMessage(notice);
  EXPECT_TRUE(list.messages().empty());

  run(list.loadFirstPage());
  list.onNewMessage(notice);
  EXPECT_EQ(ids(list), (QStringList{"notice", "second", "first"}));

  const auto first = list.messages()[2];
  const auto reaction = [&](const char* sender, const char* emoji) {
    return ReactionModel{.reactionType = emoji,
                         .messageId = first->message().id,
                         .senderId = WidModel::fromSerialized(sender)};
  };
  struct Step {
    const char* sender;
    const char* emoji;
    std::vector<std::pair<QString, QString>> expected;
  };
  const std::vector<Step> steps = {
      {kAnn, "👍", {{kAnn, "👍"}}},
      {kAnn, "❤️", {{kAnn, "❤️"}}},
      {kStranger, "😂", {{kAnn, "❤️"}, {kStranger, "😂"}}},
      {kAnn, "", {{kStranger, "😂"}}},
  };
  for (const auto& step : steps) {
    list.onMessageReaction(reaction(step.sender, step.emoji));
    std::vector<std::pair<QString, QString>> held;
    for (const auto& r : first->reactions())
      held.emplace_back(r.senderId.serialized, r.reactionType);
    EXPECT_EQ(held, step.expected) << step.sender << " " << step.emoji;
  }

  // An edit of a message the list does not hold changes nothing.
  const auto before = changes;
  auto unknown = notice;
  unknown.id.id = "unknown";
  unknown.id.serialized = "x_unknown";
  list.onMessageEdit({.message = unknown, .newBody = "changed"});
  EXPECT_EQ(changes, before);
  EXPECT_EQ(ids(list), (QStringList{"notice", "second", "first"}));
  for (const auto& state : list.messages()) EXPECT_NE(state->message().rawBody, "changed");

  const auto second = list.messages()[1];
  int secondChanges = 0;
  const auto watching = second->addListener([&] { ++secondChanges; });
  list.onMessageEdit({.message = second->message(), .newBody = "changed"});
  EXPECT_EQ(second->message().body(), "changed");
  EXPECT_EQ(secondChanges, 1);
}

// Newer messages come in front; a message's reactions and the message it quotes come from the
// page, the quoted one as the state already listed for it.
TEST_F(WaChatMessagesStateTest, NewerMessagesQuotesAndReactionsComeFromThePage) {
  addChat(kChat);
  const auto first = addMessage(kChat, "first", 1000);
  fake("react(args[0])", {{{{"message", first}, {"emoji", "👍"}, {"sender", kAnn}, {"id", "R1"}}}});
  auto& list = newList(kChat);
  run(list.loadFirstPage());
  const auto loaded = stateOf(list, "first");
  testing::waitUntil([&] { return !loaded->reactions().empty(); }, kDeadline);
  EXPECT_EQ(loaded->reactions().front().reactionType, "👍");
  EXPECT_EQ(loaded->reactions().front().senderId.serialized, kAnn);

  addMessage(kChat, "reply", 1001, {{"quoted", first}});
  addMessage(kChat, "latest", 1002);
  run(list.loadNewerMessages());
  EXPECT_EQ(ids(list), (QStringList{"latest", "reply", "first"}));
  const auto reply = stateOf(list, "reply");
  EXPECT_TRUE(reply->hasRepliedMessage());
  testing::waitUntil([&] { return reply->repliedMessage() != nullptr; }, kDeadline);
  EXPECT_EQ(reply->repliedMessage(), loaded);
}

// A message's state gone before the page answered its quote, reactions and media: the failures
// the closing client hands those loads name the message without reading the state.
TEST_F(WaChatMessagesStateTest, LoadsOfAStateGoneBeforeTheirAnswersTouchNothingOfIt) {
  addChat(kChat);
  const auto first = addMessage(kChat, "first", 1000);
  const auto reply = addMessage(kChat, "reply", 1001, {{"quoted", first}});
  fake("react(args[0])", {{{{"message", reply}, {"emoji", "👍"}, {"sender", kAnn}, {"id", "R1"}}}});
  const auto photo = fake("addMedia(args[0])", {{{"chat", kChat},
                                                 {"id", "photo"},
                                                 {"t", 1002},
                                                 {"mimetype", "image/jpeg"},
                                                 {"bytes", "jpeg"}}})
                         .get<QString>();
  // The page never answers for those two. The ids go as one argument, an array: a braced list
  // of one two-element array would make a JSON object.
  run(client->evaluate(R"((ids) => {
    const message = window.WWebJS.getMessageById, reactions = window.Store.Reactions.find;
    const held = () => new Promise(() => {});
    window.WWebJS.getMessageById = (id) => ids.includes(id) ? held() : message(id);
    window.Store.Reactions.find = (id) => ids.includes(id) ? held() : reactions(id);
  })",
                       json::array({json::array({reply, photo})})));
  // The loads' failures; the other lines still show, to tell where a failed case stood.
  static QStringList unavailable;
  static QtMessageHandler previous;
  unavailable.clear();
  previous = qInstallMessageHandler(
      [](QtMsgType type, const QMessageLogContext& context, const QString& line) {
        static const QRegularExpression load("(quoted message|reactions|media) of .* unavailable");
        if (load.match(line).hasMatch())
          unavailable << line;
        else
          previous(type, context, line);
      });
  // Also when the wait below ends the case: the handler calls into this case's statics.
  const auto restore = qScopeGuard([] { qInstallMessageHandler(previous); });
  auto& list = newList(kChat);
  run(list.loadFirstPage());
  ASSERT_TRUE(stateOf(list, "reply") && stateOf(list, "photo"));
  auto media = stateOf(list, "photo")->attachmentState()->loadMedia();
  lists.clear();

  run(client->destroy());
  // The three loads fail with the closing client.
  const auto failed = [&](const char* load, const QString& id) {
    return std::ranges::any_of(unavailable, [&](const QString& line) {
      return line.startsWith(load) && line.contains(id);
    });
  };
  testing::waitUntil(
      [&] {
        return failed("quoted message of", reply) && failed("reactions of", reply) &&
               failed("media of", photo);
      },
      kDeadline);
  for (const auto& line : unavailable)
    EXPECT_TRUE(line.contains(reply) || line.contains(photo)) << line.toStdString();
}

// A media message shows the page's base64 thumbnail and fetches its file once when asked.
TEST_F(WaChatMessagesStateTest, MediaShowsItsThumbnailAndIsFetchedOneAtATime) {
  addChat(kChat);
  struct Case {
    const char* id;
    const char* body;
    std::optional<QByteArray> preview;
  };
  const std::vector<Case> cases = {
      {"valid", "aGVsbG8=", QByteArray("hello")},
      {"invalid", "not base64!", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto serialized = fake("addMedia(args[0])", {{{"chat", kChat},
                                                        {"id", c.id},
                                                        {"mimetype", "image/jpeg"},
                                                        {"bytes", "jpeg"},
                                                        {"delay", 300}}});
    fake("edit(args[0], args[1])", {serialized, c.body});
  }
  auto& list = newList(kChat);
  run(list.loadFirstPage());
  ASSERT_EQ(list.messages().size(), cases.size());
  for (const auto& c : cases) {
    const auto state = stateOf(list, c.id);
    ASSERT_TRUE(state && state->attachmentState()) << c.id;
    EXPECT_EQ(state->attachmentState()->previewBytes(), c.preview) << c.id;
  }

  auto* attachment = stateOf(list, "valid")->attachmentState();
  auto one = attachment->loadMedia();
  auto two = attachment->loadMedia();
  EXPECT_TRUE(attachment->isLoading());
  run(std::move(one));
  run(std::move(two));
  testing::waitUntil([&] { return !attachment->isLoading(); }, kDeadline);
  ASSERT_TRUE(attachment->cachedMedia());
  QFile file(attachment->cachedMedia()->path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "jpeg");
  run(attachment->loadMedia());
  EXPECT_EQ(fake("downloads()")["started"], 1);
}

}  // namespace
}  // namespace lumra::whatsapp
