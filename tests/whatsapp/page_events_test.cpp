/*
 * Runs the client's page scripts in a real Chromium against a fake WhatsApp Web page and checks
 * the events and models that reach C++. A typical test loads the page with open(), runs the
 * scripts with inject(), binds the listeners with attach(), then changes the page's data through
 * fake(). Events are collected asynchronously in one list, from which waitFor picks a type once
 * enough have arrived. To show that something is not reported, several tests trigger a later event
 * that must come and look at what arrived before it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/json_support.h"
#include "support/test_support.h"
#include "testing/fake_whatsapp_page/fake_whatsapp_page.h"
#include "tests/whatsapp/browser_test_support.h"
#include "whatsapp/client/cdp/browser.h"
#include "whatsapp/client/cdp/cdp_errors.h"
#include "whatsapp/client/page_scripts.h"
#include "whatsapp/client/pup_client.h"
#include "whatsapp/models/client_info_model.h"
#include "whatsapp/models/contact_model.h"

namespace lumra::whatsapp {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::await;
using testing::waitUntil;

// The fake web client in a real headless Chromium, with the store and WWebJS scripts run.
class PageEventsTest : public ::testing::Test, public EventRecorder {
 protected:
  // No page is loaded here, because tests differ in the query they open and in what they set up
  // before injecting.
  void SetUp() override {
    browser = run(cdp::Browser::launch(cdp::LaunchOptions{.executablePath = "/usr/bin/chromium",
                                                          .headless = true,
                                                          .args = {"--disable-notifications"},
                                                          .userDataDir = _profile.path(),
                                                          .timeout = kDeadline}));
    page = run(browser->newPage());
  }

  // Dropping the page first ends its callbacks into this fixture before the fixture goes away. The
  // browser is null if the launch failed.
  void TearDown() override {
    page.reset();
    if (browser) run(browser->close());
  }

  // Can be called again within a test to load a fresh document in the same tab. The query selects
  // variants of the fake, such as an older version.
  void open(const QString& query = QString()) {
    run(page->goTo(fakePage.url(query).toString()));
    // The page settles its start-up state after its first tick.
    run(page->waitForFunction("window.require('WAWebSocketModel').Socket.state !== 'OPENING'"));
  }

  // What these scripts define lives in the document, so every open() has to be followed by a new
  // inject().
  void inject() {
    run(page->evaluate(pageScript(PageScript::store)));
    run(page->evaluate(pageScript(PageScript::wwebjs)));
  }

  // The callback appends to the fixture's own list, so events of all types share one order of
  // arrival.
  void attach() {
    run(PupClient::attachEventListeners(
        page, [this](WhatsappEvent event) { events.push_back(std::move(event)); }));
  }

  // args is spread into parameters: fake("setUnreadCount", {chat, 4}) calls
  // window.fake.setUnreadCount(chat, 4). A single object therefore needs one more pair of braces
  // around it, to make it the only element of the array.
  json fake(const QString& call, json args = json::array()) {
    return run(page->evaluate("(...args) => window.fake." + call + "(...args)", std::move(args)));
  }

  // The browser is declared after the profile and the fake page, so it is destroyed before them.
  testing::TempDir _profile;
  testing::FakeWhatsappPage fakePage;
  std::unique_ptr<cdp::Browser> browser;
  std::shared_ptr<cdp::Page> page;
};

TEST_F(PageEventsTest, VersionComparisonAndInjectedTest) {
  open();
  // Asked before and after injecting: the check itself must work on a page that has none of the
  // scripts yet.
  EXPECT_EQ(run(page->evaluate(pageScript(PageScript::injectedTest))), json(false));
  inject();
  EXPECT_EQ(run(page->evaluate(pageScript(PageScript::injectedTest))), json(true));

  struct Case {
    const char* left;
    const char* op;
    const char* right;
    bool expected;
  };
  // Parts compare from left to right: 2.2412.54 is below 2.3000.0 because 2412 < 3000 decides
  // before the third part is looked at. In the second row 1013999999 is less than 1014111620, so
  // >= is false. A suffix such as -beta does not count.
  const Case cases[] = {
      {"2.3000.1020000000", ">=", "2.3000.1014111620", true},
      {"2.3000.1013999999", ">=", "2.3000.1014111620", false},
      {"2.3000.1025050000", "<", "2.3000.0", false},
      {"2.2412.54", "<", "2.3000.0", true},
      {"2.3000.0-beta", "=", "2.3000.0", true},
      {"2.2335.5", "<", "2.2335.6", true},
      {"2.2335.6", "<=", "2.2335.6", true},
      {"2.2335.7", ">", "2.2335.6", true},
  };
  const auto compare = QStringLiteral("(a, op, b) => window.compareWwebVersions(a, op, b)");
  for (const auto& c : cases)
    EXPECT_EQ(run(page->evaluate(compare, {c.left, c.op, c.right})), json(c.expected))
        << c.left << ' ' << c.op << ' ' << c.right;

  // Returns the error text instead of letting it escape. If nothing is thrown, the fixed answer
  // "no failure" shows up in the mismatch.
  const auto failure = [&](json args) -> std::string {
    try {
      run(page->evaluate(compare, std::move(args)));
    } catch (const cdp::PageError& error) {
      return error.what();
    }
    return "no failure";
  };
  EXPECT_EQ(failure({"2.3000.0", "!=", "2.3000.0"}),
            "CompareWwebVersionsError: Invalid comparison operator is provided");
  // The version is the number 2.3 here, not a string.
  EXPECT_EQ(failure({2.3, "<", "2.3000.0"}),
            "CompareWwebVersionsError: A non-string WWeb version type is provided");

  // The patched page functions.
  EXPECT_EQ(run(page->evaluate("() => window.require('WAWebE2EProtoUtils')"
                               ".typeAttributeFromProtobuf({ locationMessage: {} })")),
            json("text"));
  EXPECT_EQ(run(page->evaluate("() => window.require('WAWebBackendJobsCommon')"
                               ".mediaTypeFromProtobuf({ imageMessage: {} })")),
            json("image"));
  EXPECT_EQ(run(page->evaluate("() => window.WWebJS.getChats()")), json::array());
}

TEST_F(PageEventsTest, BindingsStayOnceAcrossAReload) {
  open();
  inject();
  attach();
  // This reload discards the document with its scripts and listeners, while functions exposed to
  // the page carry over to the new one. The second attach() must restore the listeners without
  // making each event arrive twice.
  open();
  inject();
  attach();
  const auto chat = fake("addChat", {{{"id", "4915112345678@c.us"}}});
  fake("addMessage", {{{"chat", chat}, {"id", "M1"}, {"body", "hello"}}});
  const auto added = waitFor<NewMessageEvent>(1);
  // A later group chat travels the slower path; once it arrived, every earlier call has.
  fake("addChat", {{{"id", "1@g.us"}, {"members", {"4915112345678@c.us"}}}});
  waitFor<ChatAddedEvent>(2);
  // Counted again only now: the first waitFor was content with one event, and a duplicate could
  // still have been on its way.
  EXPECT_EQ(eventsOf<NewMessageEvent>().size(), 1u);
  EXPECT_EQ(added.at(0).payload.body(), "hello");
  EXPECT_EQ(added.at(0).payload.chatId()->serialized, "4915112345678@c.us");
}

TEST_F(PageEventsTest, CiphertextIsReportedOnceAfterDecryption) {
  open();
  inject();
  attach();
  const auto chat = fake("addChat", {{{"id", "4915112345678@c.us"}}});
  // Nothing may be reported at this point, as the text is not readable yet; the event belongs to
  // the decryption below.
  const auto key = fake("addMessage", {{{"chat", chat}, {"id", "C1"}, {"type", "ciphertext"}}});
  fake("decrypt", {key, {{"type", "chat"}, {"body", "secret"}}});
  // M2 marks the end. Had the undecrypted message been reported too, the first two events would
  // not be the readable C1 followed by M2.
  fake("addMessage", {{{"chat", chat}, {"id", "M2"}, {"body", "after"}}});
  const auto added = waitFor<NewMessageEvent>(2);
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[0].payload.id.id, "C1");
  EXPECT_EQ(added[0].payload.type, MessageTypes::text);
  EXPECT_EQ(added[0].payload.body(), "secret");
  EXPECT_EQ(added[1].payload.id.id, "M2");
}

TEST_F(PageEventsTest, ReactionsOfOneBatchArriveInOrder) {
  // The second query picks a version below 2.3000.0 together with the fake's older way of handling
  // reactions; both ways must give the same events. The list is cleared because it would carry the
  // first round's reactions into the second.
  for (const auto* query : {"", "version=2.2412.54&legacyReactions=1"}) {
    events.clear();
    open(query);
    inject();
    attach();
    const auto chat = fake("addChat", {{{"id", "4915112345678@c.us"}}});
    const auto key = fake("addMessage", {{{"chat", chat}, {"id", "M1"}, {"body", "hi"}}});
    // The call takes one argument, an array of three reactions, which explains the extra level of
    // braces. R1 and R3 have the same sender, so merging by sender would leave fewer than three.
    fake("react",
         {{{{"message", key}, {"emoji", "👍"}, {"sender", "4915112345678@c.us"}, {"id", "R1"}},
           {{"message", key},
            {"emoji", "❤"},
            {"sender", "4917600000000@c.us"},
            {"id", "R2"},
            {"fromMe", true}},
           {{"message", key}, {"emoji", "😂"}, {"sender", "4915112345678@c.us"}, {"id", "R3"}}}});
    const auto reactions = waitFor<MessageReactionEvent>(3);
    ASSERT_EQ(reactions.size(), 3u) << query;
    EXPECT_EQ(reactions[0].payload.reactionType, "👍") << query;
    EXPECT_EQ(reactions[1].payload.reactionType, "❤") << query;
    EXPECT_EQ(reactions[2].payload.reactionType, "😂") << query;
    EXPECT_TRUE(reactions[1].payload.isFromMe) << query;
    EXPECT_EQ(reactions[0].payload.messageId.serialized, key.get<QString>()) << query;
    EXPECT_EQ(reactions[0].payload.chatId.serialized, "4915112345678@c.us") << query;
    EXPECT_EQ(reactions[0].payload.senderId.serialized, "4915112345678@c.us") << query;
    // The page still stores them itself.
    EXPECT_EQ(fake("storedReactions"), json(3)) << query;
  }
}

TEST_F(PageEventsTest, SystemChatsAndCommunitiesAreNotAdded) {
  open();
  inject();
  attach();
  // The first three chats must be passed over: a system chat, a community and a group inside that
  // community. The plain group comes last, so a wrongly reported chat would take its place at the
  // front of the list.
  fake("addChat", {{{"id", "0@c.us"}}});
  fake("addChat", {{{"id", "10@g.us"}, {"members", {"1@c.us"}}, {"isParentGroup", true}}});
  fake("addChat", {{{"id", "11@g.us"}, {"members", {"1@c.us"}}, {"parentGroup", "10@g.us"}}});
  fake("addChat", {{{"id", "12@g.us"}, {"members", {"1@c.us"}}, {"unreadCount", 2}}});
  const auto added = waitFor<ChatAddedEvent>(1);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].payload.id.serialized, "12@g.us");
  EXPECT_TRUE(added[0].payload.isGroup());
  EXPECT_EQ(added[0].payload.unreadCount, 2);
}

TEST_F(PageEventsTest, MessageAndChatChangesBecomeEvents) {
  open();
  inject();
  // This chat exists before the listeners are attached. Its message E1 is still reported as new,
  // but gives no change of the last message, which is why the totals at the end are two and one.
  const auto earlyChat = fake("addChat", {{{"id", "4915100000000@c.us"}}});
  attach();
  const auto chat = fake("addChat", {{{"id", "4915112345678@c.us"}}});
  const auto key = fake("addMessage", {{{"chat", chat}, {"id", "M1"}, {"body", "first"}}});
  fake("addMessage", {{{"chat", earlyChat}, {"id", "E1"}, {"body", "early"}}});

  const auto last = waitFor<LastMessageChangedEvent>(1);
  EXPECT_EQ(last.at(0).payload.id.serialized, "4915112345678@c.us");
  EXPECT_EQ(last.at(0).payload.value->id.id, "M1");

  // A single edit produces two events, so both are awaited before anything else is counted.
  fake("edit", {key, "second"});
  const auto edits = waitFor<MessageEditEvent>(2);
  // The general change and the edit of the body, both with the new text.
  EXPECT_EQ(edits.at(0).payload.newBody, "second");
  EXPECT_EQ(edits.at(1).payload.newBody, "second");

  fake("ack", {key, 3});
  EXPECT_EQ(waitFor<MessageAckEvent>(1).at(0).payload.ack, MessageAck::ackRead);

  fake("setState", {"TIMEOUT"});
  EXPECT_EQ(waitFor<StateChangedEvent>(1).at(0).payload, WAState::timeout);

  fake("setUnreadCount", {chat, 4});
  const auto unread = waitFor<ChatUnreadCountEvent>(1);
  EXPECT_EQ(unread.at(0).payload.value, 4);

  // The first value is no timestamp and must be dropped without an event. The second is taken as
  // seconds since 1970, so one event with 120 remains.
  fake("setTimestamp", {chat, "not a number"});
  fake("setTimestamp", {chat, 120});
  const auto times = waitFor<ChatTimestampChangedEvent>(1);
  ASSERT_EQ(times.size(), 1u);
  EXPECT_EQ(times.at(0).payload.value.toSecsSinceEpoch(), 120);

  // There are 2 edit events so far. The revoke and the edit after it add one each, which makes 4
  // at the check below.
  const auto editsBefore = eventsOf<MessageEditEvent>().size();
  fake("revoke", {key});
  EXPECT_EQ(waitFor<MessageRevokedEveryoneEvent>(1).at(0).payload.id.id, "M1");
  fake("edit", {key, "after revoke"});
  // Removing the message is reported as revoked for this user alone, a different event from the
  // revoke for everyone above.
  fake("removeMessage", {key});
  EXPECT_EQ(waitFor<MessageRevokedMeEvent>(1).at(0).payload.id.id, "M1");
  // The general change of the revoke and of the later edit; the edit itself reports nothing.
  EXPECT_EQ(eventsOf<MessageEditEvent>().size(), editsBefore + 2);
  fake("removeChat", {chat});
  EXPECT_EQ(waitFor<ChatRemovedEvent>(1).at(0).payload.serialized, "4915112345678@c.us");

  EXPECT_EQ(eventsOf<LastMessageChangedEvent>().size(), 1u);
  EXPECT_EQ(eventsOf<NewMessageEvent>().size(), 2u);
}

TEST_F(PageEventsTest, FindsAGroupByItsOtherMembers) {
  open();
  // Pairing makes this id the user's own. It is a member of both groups below but is left out of
  // the searches, which name the other members.
  fake("pair", {"4917600000000@c.us"});
  inject();
  fake("addChat",
       {{{"id", "20@g.us"}, {"members", {"4917600000000@c.us", "1@c.us", "2@c.us", "3@c.us"}}}});
  fake("addChat", {{{"id", "21@g.us"}, {"members", {"4917600000000@c.us", "1@c.us", "2@c.us"}}}});
  const auto find = QStringLiteral("(ids) => window.WWebJS.getChatIdWithExactParticipantIds(ids)");
  const json group{{"server", "g.us"}, {"user", "21"}, {"serialized", "21@g.us"}};
  // Built in a loop because the JSON library would read a nested list of two strings as an object
  // with one key. The outer array is the argument list, and its single element is the array of
  // ids.
  const auto ids = [](std::initializer_list<const char*> list) {
    json array = json::array();
    for (const auto* id : list) array.push_back(id);
    return json::array({array});
  };
  // Group 21 has exactly 1 and 2 besides the user, while group 20 also has 3. The order of the ids
  // must not matter.
  EXPECT_EQ(run(page->evaluate(find, ids({"2@c.us", "1@c.us"}))), group);
  EXPECT_EQ(run(page->evaluate(find, ids({"1@c.us", "2@c.us"}))), group);
  EXPECT_EQ(run(page->evaluate(find, ids({"1@c.us"}))), json());
  EXPECT_EQ(run(page->evaluate(find, ids({}))), json());

  const auto me = ClientInfoModel::fromMap(run(page->evaluate(pageScript(PageScript::me))));
  EXPECT_EQ(me.wid.serialized, "4917600000000@c.us");
}

TEST_F(PageEventsTest, HelpersSendReadDescribeAndSignOut) {
  open();
  fake("pair", {"4917600000000@c.us"});
  inject();
  const auto chat = fake("addChat", {{{"id", "4915112345678@c.us"}, {"unreadCount", 3}}});
  const auto earlier = fake("addMessage", {{{"chat", chat}, {"id", "M1"}, {"body", "question"}}});

  // With getAsModel false the script gets the page's own chat object, which sendMessage works on.
  // The sent message is turned into a model before it is returned, since evaluate can bring back
  // nothing but JSON.
  const auto send = QStringLiteral(R"js(async (chatId, text, options) => {
    const chat = await window.WWebJS.getChat(chatId, { getAsModel: false });
    return window.WWebJS.getMessageModel(await window.WWebJS.sendMessage(chat, text, options));
  })js");
  const auto plain =
      MessageModel::fromMap(run(page->evaluate(send, {chat, "see https://example.test", nullptr})));
  EXPECT_TRUE(plain.fromMe());
  EXPECT_EQ(plain.chatId()->serialized, "4915112345678@c.us");
  EXPECT_EQ(plain.body(), "see https://example.test");
  EXPECT_EQ(plain.links, (std::vector<MessageLink>{{"https://example.test", false}}));
  EXPECT_FALSE(plain.hasQuotedMsg);
  const auto reply = MessageModel::fromMap(
      run(page->evaluate(send, {chat, "answer", {{"quotedMessageId", earlier}}})));
  EXPECT_TRUE(reply.hasQuotedMsg);
  // A quoted message that cannot be found makes the whole send fail; it is not sent without the
  // quote.
  EXPECT_THROW(
      run(page->evaluate(send, {chat, "lost", {{"quotedMessageId", "false_x@c.us_GONE"}}})),
      cdp::PageError);
  EXPECT_EQ(fake("peerDataRequests").size(), 2u);

  EXPECT_EQ(run(page->evaluate("(id) => window.WWebJS.sendSeen(id)", {chat})), json(true));
  EXPECT_EQ(fake("streamAvailable"), json(true));
  // The chat started with 3 unread messages, so the 0 comes from sendSeen. For an unknown chat the
  // same helper answers false and does not throw.
  EXPECT_EQ(ChatModel::fromMap(run(page->evaluate("(id) => window.WWebJS.getChat(id)", {chat})))
                .unreadCount,
            0);
  EXPECT_EQ(run(page->evaluate("(id) => window.WWebJS.sendSeen(id)", {"404@c.us"})), json(false));

  // The contact has a pushname but no saved name, so the display name falls back to it.
  fake("addContact", {{{"id", "4915112345678@c.us"}, {"pushname", "Ann"}}});
  const auto contact = ContactModel::fromMap(
      run(page->evaluate("(id) => window.WWebJS.getContact(id)", {"4915112345678@c.us"})));
  EXPECT_EQ(contact.displayName(), "Ann");
  EXPECT_TRUE(contact.isUser);
  EXPECT_FALSE(contact.isMyContact);

  fake("setProfilePicture", {chat, "data:image/jpeg;base64,/9j/AA=="});
  const auto picture = QStringLiteral("(id) => window.WWebJS.getProfilePicThumbToBase64(id)");
  // The data URL prefix is cut off and the bare base64 text is left. An unknown id gives null.
  EXPECT_EQ(run(page->evaluate(picture, {chat})), json("/9j/AA=="));
  EXPECT_EQ(run(page->evaluate(picture, {"404@c.us"})), json());

  // Subscribed after the page was opened, so that first navigation is not in the list. Signing out
  // makes the page navigate by itself, which is seen here as an event some time after the script
  // was started.
  QStringList navigations;
  const auto subscription = page->onFrameNavigated([&](const QString& url) { navigations << url; });
  run(page->evaluate(pageScript(PageScript::signOut)));
  waitUntil([&] { return navigations.filter("post_logout=1").size() == 1; }, kDeadline);
}

TEST_F(PageEventsTest, SignInCallbacksFilterWhatTheyReport) {
  open();
  const PupClient::Report report = [this](WhatsappEvent event) {
    events.push_back(std::move(event));
  };
  run(page->evaluate(pageScript(PageScript::authStore)));
  EXPECT_EQ(run(page->evaluate(pageScript(PageScript::signInState))), json(true));
  // The callbacks are exposed before the scripts that use them run, as those may call them
  // straight away.
  run(PupClient::exposeIfMissing(page, "onQRChangedEvent", PupClient::onQrChanged(report)));
  run(PupClient::exposeIfMissing(page, "onOfflineProgressUpdateEvent",
                                 PupClient::onOfflineProgressUpdate(report)));
  run(page->evaluate(pageScript(PageScript::qr)));
  // A code whose first part is undefined must be filtered out. If it were let through, it would
  // stand second, where the refreshed code with ref-2 is expected.
  run(page->evaluate("() => window.onQRChangedEvent('undefined,key')"));
  fake("refreshQr");
  const auto codes = waitFor<QrReceivedEvent>(2);
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[0].payload, "ref-1,bm9pc2U=,aWRlbnRpdHk=,c2VjcmV0,Chrome");
  EXPECT_TRUE(codes[1].payload.startsWith("ref-2,"));

  run(page->evaluate(pageScript(PageScript::authListeners)));
  // A value equal to the one before it is dropped, which leaves 10, 45.5 and 60 of the five. 45.5
  // is not a whole number and is reported as 0, hence 10, 0, 60.
  for (const json& progress : {json(10), json(10), json(45.5), json(45.5), json(60)})
    fake("offlineProgress", {progress});
  const auto loading = waitFor<LoadingScreenEvent>(3);
  std::vector<qint64> values;
  for (const auto& event : loading) values.push_back(event.payload);
  EXPECT_THAT(values, ::testing::ElementsAre(10, 0, 60));
}

}  // namespace
}  // namespace lumra::whatsapp
