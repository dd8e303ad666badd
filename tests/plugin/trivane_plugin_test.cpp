/*
 * Exercises the plug-in's actions through its channel with a simulated Messages app behind them. A
 * call goes through callTrivane() to the registered plug-in, and its effects are read back from
 * two places: the app's log of links, keys and attribute changes, and the rows in its message
 * database. Faults and app states are set up before the call they should affect. The log and the
 * database grow throughout a test, so a check late in a test also covers the calls before it.
 */
#include "plugin/trivane_plugin.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "plugin/deeplink_service.h"
#include "plugin_test_support.h"
#include "testing/messages_fixture/messages_scenarios.h"
#include "testing/simulated_messages/simulated_plugin_platform.h"

namespace lumra::plugin {
namespace {

using nlohmann::json;
using testing::SimulatedCall;
using testing::SimulatedFailure;

// The plug-in registered on a messenger over the simulated Messages app, with one person's
// chats in its database.
class TrivanePluginTest : public ::testing::Test {
 protected:
  TrivanePluginTest() {
    core::PluginRegistrar registrar{messenger, sim.platform};
    TrivanePlugin::registerWith(registrar);
    twins = testing::addTwinChats(sim.app.fixture(), "+15551230000",
                                  QDateTime::currentDateTimeUtc().addSecs(-600));
    target = twins.messageGuids.front();
  }

  core::MethodReply call(const std::string& method, json arguments = nullptr) {
    return callTrivane(messenger, method, std::move(arguments));
  }
  std::vector<SimulatedCall> calls(const QString& kind) {
    // The state is read afresh at each call, so this can be polled. The log keeps only its newest
    // entries, up to kKeptCalls, and counts are exact only below that bound.
    std::vector<SimulatedCall> found;
    for (const auto& c : sim.app.state().calls)
      if (c.call == kind) found.push_back(c);
    return found;
  }
  // The codes of the user's tapback rows on `guid`, oldest first.
  std::vector<std::int64_t> tapbacks(const std::string& guid) {
    // Taking a tapback back adds a row instead of deleting one, so this list is a history and not
    // the current state.
    std::vector<std::int64_t> codes;
    auto rows = sim.app.fixture().writer().query(
        "SELECT associated_message_type FROM message WHERE associated_message_guid = ? "
        "AND is_from_me = 1 ORDER BY ROWID",
        "p:0/" + guid);
    while (rows.step()) codes.push_back(rows.get<std::int64_t>(0));
    return codes;
  }
  // Text and thread originator of the user's newest message with a text in `chatGuid`.
  std::pair<QString, QString> lastOutgoing(const QString& chatGuid) {
    // Type 0 leaves out tapbacks, which carry a text of their own. A message outside a thread
    // gives an empty originator instead of NULL.
    auto row = sim.app.fixture().writer().query(
        "SELECT m.text, COALESCE(m.thread_originator_guid, '') FROM message m "
        "JOIN chat_message_join j ON j.message_id = m.ROWID JOIN chat c ON c.ROWID = j.chat_id "
        "WHERE c.guid = ? AND m.is_from_me = 1 AND m.associated_message_type = 0 "
        "ORDER BY m.ROWID DESC LIMIT 1",
        chatGuid);
    // Without such a message both strings are empty.
    if (!row.step()) return {};
    return {row.get<QString>(0), row.get<QString>(1)};
  }

  lumra::testing::TempDir dir;
  testing::SimulatedPluginPlatform sim{dir.path()};
  core::ChannelMessenger messenger;
  testing::TwinsScenario twins;
  std::string target;
};

// Also requires the details to be null, so it does not fit failures that carry some.
void expectError(const core::MethodReply& reply, const std::string& code,
                 const std::string& message) {
  const auto* failure = std::get_if<core::MethodFailure>(&reply);
  ASSERT_TRUE(failure) << message;
  EXPECT_EQ(failure->code, code);
  EXPECT_EQ(failure->message, message);
  EXPECT_TRUE(failure->details.is_null());
}

TEST_F(TrivanePluginTest, NamesOutsideTheContractAreNotImplemented) {
  // An empty object would be refused for missing arguments if the name were known, so this answer
  // shows that the name itself is not recognised, down to its case.
  for (const auto* method : {"PerformEmoji", "performemoji", "sendMessage", ""})
    EXPECT_TRUE(std::holds_alternative<core::MethodNotImplemented>(call(method, json::object())))
        << method;
}

TEST_F(TrivanePluginTest, ArgumentsOfAnotherShapeAreRefusedBeforeAnythingHappens) {
  // Covers arguments that are absent, an array in place of an object, a missing key, a value of
  // the wrong type, a null value, a list with one bad element and a single string in place of a
  // list.
  const std::vector<std::pair<std::string, json>> cases = {
      {"performEmoji", nullptr},
      {"performEmoji", json::array({"guid", "Heart"})},
      {"performEmoji", {{"to", "guid"}}},
      {"performEmoji", {{"to", 42}, {"with", "Heart"}}},
      {"addReply", {{"to", "guid"}, {"with", nullptr}}},
      {"sendMessageInCurrentChat", {{"message", nullptr}}},
      {"composeChat", {{"buddies", json::array({"+15551230001", 5})}, {"message", "Hi"}}},
      {"composeChat", {{"buddies", "+15551230001"}, {"message", "Hi"}}},
      {"composeChat", {{"buddies", json::array()}}},
  };
  for (const auto& [method, arguments] : cases) {
    SCOPED_TRACE(method + " " + arguments.dump());
    expectError(call(method, arguments), "INVALID_ARGUMENTS", "Missing arguments for " + method);
  }
  // The log spans the whole loop, so one check shows that none of the refused calls opened a link
  // or pressed a key.
  EXPECT_TRUE(sim.app.state().calls.empty());
}

TEST_F(TrivanePluginTest, ATapbackQuotesItsMessagesTextAlsoWhenOnlyTheArchivedBodyHoldsIt) {
  auto& fixture = sim.app.fixture();
  const auto date = testing::messagesDate(QDateTime::currentDateTimeUtc());
  fixture.addMessage({.guid = "archived-only",
                      .chats = {twins.imessageChat},
                      .date = date,
                      .attributedBody = testing::archivedBody("See you at eight"),
                      .handleId = twins.imessageHandle});
  // The two bodies differ on purpose: the quote shows that the plain text wins when both are
  // there.
  fixture.addMessage({.guid = "plain",
                      .chats = {twins.imessageChat},
                      .date = date + 1,
                      .text = "Bring the map",
                      .attributedBody = testing::archivedBody("Other"),
                      .handleId = twins.imessageHandle});
  for (const auto& [guid, quoted] :
       {std::pair<std::string, QString>{"archived-only", "See you at eight"},
        {"plain", "Bring the map"}}) {
    EXPECT_TRUE(isNull(call("performEmoji", {{"to", guid}, {"with", "Heart"}})));
    auto tapback = fixture.writer().query(
        "SELECT text FROM message WHERE associated_message_guid = ? ORDER BY ROWID DESC LIMIT 1",
        "p:0/" + guid);
    ASSERT_TRUE(tapback.step());
    EXPECT_EQ(tapback.get<QString>(0), QStringLiteral("Loved “") + quoted + "”") << guid;
  }
}

TEST_F(TrivanePluginTest, ATapbackWritesItsRowAndTappingItAgainRemovesIt) {
  // The extra key must be ignored and not refused.
  const json arguments = {{"to", target}, {"with", "Heart"}, {"extra", 1}};
  EXPECT_TRUE(isNull(call("performEmoji", arguments)));
  EXPECT_TRUE(isNull(call("performEmoji", arguments)));
  EXPECT_TRUE(isNull(call("performEmoji", {{"to", target}, {"with", "😂"}})));
  // The first Heart writes 2000, the same call again writes 3000 for its removal, and 😂 writes
  // 2006. The earlier rows stay in place.
  EXPECT_EQ(tapbacks(target), (std::vector<std::int64_t>{2000, 3000, 2006}));
  EXPECT_EQ(calls("openUrl").front().detail,
            QString::fromStdString("sms://open?message-guid=" + target));
}

TEST_F(TrivanePluginTest, TapbackFailuresCarryTheirCause) {
  // The message is built in layers: the finder's own text comes last, behind the prefix of the
  // action and that of the channel call.
  expectError(call("performEmoji", {{"to", target}, {"with", "Sparkles"}}), "PERFORM_EMOJI_ERROR",
              "Failed to perform emoji Failed to perform emoji action: No action containing "
              "Sparkles found");
  // Messages selects the message only after the plug-in has looked.
  sim.app.setSelectLatency(60000);
  // The delay of 60 seconds outlasts the plug-in's wait, so it finds no selected message although
  // the guid exists.
  expectError(call("performEmoji", {{"to", target}, {"with", "Heart"}}), "PERFORM_EMOJI_ERROR",
              "Failed to perform emoji Selected message not found");
  EXPECT_TRUE(tapbacks(target).empty());
}

TEST_F(TrivanePluginTest, WithoutMessagesRunningTheActionsOnlyOpenTheirLinks) {
  sim.app.setRunning(false);
  EXPECT_TRUE(isNull(call("performEmoji", {{"to", target}, {"with", "Heart"}})));
  EXPECT_TRUE(isNull(call("addReply", {{"to", target}, {"with", "Sure"}})));
  // A compose tells that nothing went, or its caller would wait for a chat that cannot come.
  expectError(call("composeChat", {{"buddies", json::array()}, {"message", "Hi"}}),
              TrivanePlugin::kMessagesNotRunning, "Messages is not running");
  // Three calls give three links, so the compose opened its link too before answering with an
  // error.
  EXPECT_EQ(calls("openUrl").size(), 3u);
  EXPECT_TRUE(calls("key").empty());
  EXPECT_TRUE(tapbacks(target).empty());
}

TEST_F(TrivanePluginTest, AReplyReplacesTheInputAndLandsInTheThread) {
  // Text already in the input would show up in the sent message if the reply were added to it
  // instead of replacing it.
  sim.app.stateFile().update([](auto& s) { s.fieldText = "draft the user left"; });
  EXPECT_TRUE(isNull(call("addReply", {{"to", target}, {"with", "Sure, see you"}})));
  const auto chat = QString::fromStdString("iMessage;-;" + twins.address);
  // The second value is the thread's originator. It must be the target's guid, or the text went
  // out as a plain message in the chat.
  EXPECT_EQ(lastOutgoing(chat),
            std::pair(QString("Sure, see you"), QString::fromStdString(target)));
  // The final Escape leaves the thread.
  EXPECT_FALSE(sim.app.state().threadGuid);
  EXPECT_FALSE(sim.app.state().menuOpen);
}

TEST_F(TrivanePluginTest, AReplyToAMessageMessagesCannotSelectTypesNothing) {
  // The answer is a plain success although nothing was sent, unlike performEmoji, which reports a
  // message that was not selected.
  EXPECT_TRUE(isNull(call("addReply", {{"to", "no-such-guid"}, {"with", "Sure"}})));
  EXPECT_TRUE(calls("key").empty());
  EXPECT_TRUE(calls("setAttributeValue").empty());
}

TEST_F(TrivanePluginTest, AFailingReplyActionIsAnAddReplyError) {
  sim.app.inject(SimulatedFailure::failingActions);
  const auto reply = call("addReply", {{"to", target}, {"with", "Sure"}});
  const auto* failure = std::get_if<core::MethodFailure>(&reply);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, "ADD_REPLY_ERROR");
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // check. The rest of the message is left open.
  EXPECT_EQ(failure->message.rfind("Failed to add reply Failed to perform emoji action: ", 0), 0u);
}

TEST_F(TrivanePluginTest, ComposeOpensTheLinkAndPressesReturnAfterThePause) {
  EXPECT_TRUE(isNull(call(
      "composeChat", {{"buddies", {"+15551230001", "+15551230002"}}, {"message", "Hi there!"}})));
  const auto opened = calls("openUrl");
  ASSERT_EQ(opened.size(), 1u);
  // The comma between addresses stays as it is, while the space in the body becomes %20.
  EXPECT_EQ(opened.front().detail,
            "imessage:open?addresses=+15551230001,+15551230002&body=Hi%20there!");
  const auto keys = calls("key");
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.front().detail, "36 down");
  // Both times come from the app's log, so the pause is measured from the opening of the link to
  // the first key press and not around the whole call.
  EXPECT_GE(keys.front().atMs - opened.front().atMs, 400);

  // Messages made a group with both people and sent the body there.
  auto chat = sim.app.fixture().writer().query(
      "SELECT c.guid, COUNT(*) FROM chat c JOIN chat_handle_join j ON j.chat_id = c.ROWID "
      "WHERE c.style = 43 GROUP BY c.ROWID");
  ASSERT_TRUE(chat.step());
  // One joined handle for each of the two buddies.
  EXPECT_EQ(chat.get<std::int64_t>(1), 2);
  EXPECT_EQ(lastOutgoing(chat.get<QString>(0)).first, "Hi there!");
}

TEST_F(TrivanePluginTest, AComposeWithoutAMessageInputPressesNoReturnAndSaysSo) {
  sim.app.inject(SimulatedFailure::noMessageInput);
  // The missing input is reported under a code of its own, so a caller can tell it from Messages
  // not running.
  expectError(call("composeChat",
                   {{"buddies", {"+15551230001", "+15551230002"}}, {"message", "Hi there!"}}),
              TrivanePlugin::kNoInput, "Message input not found");
  EXPECT_TRUE(calls("key").empty());
}

TEST_F(TrivanePluginTest, LinksEncodeOnlyWhatWouldBreakThem) {
  // A comma separates addresses and "&" ends the address list, so both are encoded inside an
  // address: "x,y&body=z" becomes "x%2Cy%26body%3Dz". The body comes last and keeps "&", "=" and
  // "+", but its spaces and non-ASCII characters are encoded, "é" as its UTF-8 bytes %C3%A9.
  const std::vector<std::pair<QString, QString>> links = {
      {DeeplinkService::messageLink("p:0/4A1B-77C2"), "sms://open?message-guid=p:0/4A1B-77C2"},
      {DeeplinkService::messageLink("a&b=c#d%e,f"),
       "sms://open?message-guid=a%26b%3Dc%23d%25e%2Cf"},
      {DeeplinkService::composeLink({"me@example.com", "+1555", "x,y&body=z"},
                                    "a & b = c + é 🙂"),
       "imessage:open?addresses=me@example.com,+1555,x%2Cy%26body%3Dz"
       "&body=a%20&%20b%20=%20c%20+%20%C3%A9%20%F0%9F%99%82"},
      {DeeplinkService::composeLink({}, "Hi"), "imessage:open?addresses=&body=Hi"},
      {DeeplinkService::composeLink({"Zoë"}, ""), "imessage:open?addresses=Zo%C3%AB&body="},
  };
  for (const auto& [link, expected] : links) EXPECT_EQ(link, expected);
}

TEST_F(TrivanePluginTest, AnAddressWithSeparatorsReachesMessagesWhole) {
  EXPECT_TRUE(isNull(call(
      "composeChat", {{"buddies", {"odd,name&x=1@example.com"}}, {"message", "Tom & Jerry"}})));
  // Left unencoded, the comma would split the address in two and "&x=1" would read as another
  // parameter, and no chat with this guid would exist.
  EXPECT_EQ(lastOutgoing("iMessage;-;odd,name&x=1@example.com").first, "Tom & Jerry");
}

TEST_F(TrivanePluginTest, ARefusedLinkGoesToTheOpenCommand) {
  sim.app.inject(SimulatedFailure::refuseLinks);
  EXPECT_TRUE(isNull(call("performEmoji", {{"to", target}, {"with", "Heart"}})));
  // The open command may be logged after the call has been answered, so its entry is waited for.
  lumra::testing::waitUntil([&] { return !calls("open").empty(); });
  EXPECT_EQ(calls("open").front().detail,
            QString::fromStdString("sms://open?message-guid=" + target));
}

TEST_F(TrivanePluginTest, KeysAreSkippedWhileAnotherAppIsFrontmost) {
  const auto chat = QString::fromStdString("iMessage;-;" + twins.address);
  const std::string notFrontmost = "Messages was not frontmost";
  // The same cause is reported in two ways: addReply wraps it in its own code and prefix, while
  // the other two pass on kNotFrontmost with the bare message.
  const struct {
    std::string method;
    json arguments;
    std::string code;
    std::string message;
  } cases[] = {
      {"sendMessageInCurrentChat",
       {{"message", "Not for another app"}},
       TrivanePlugin::kNotFrontmost,
       notFrontmost},
      {"addReply",
       {{"to", target}, {"with", "Not for another app"}},
       "ADD_REPLY_ERROR",
       "Failed to add reply " + notFrontmost},
      {"composeChat",
       {{"buddies", {"+15551230001", "+15551230002"}}, {"message", "Not for another app"}},
       TrivanePlugin::kNotFrontmost,
       notFrontmost},
  };
  // The user works in another app while Messages opens what the plug-in asked for.
  sim.app.inject(SimulatedFailure::staysBehind);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    // Each round starts again with the chat open and Messages behind another app, whatever the
    // call before it left.
    sim.app.openChat(chat);
    sim.app.setFrontmost(false);
    expectError(call(c.method, c.arguments), c.code, c.message);
    // The log is not cleared between rounds, so this covers the earlier methods as well.
    EXPECT_TRUE(calls("key").empty());
    // No later Return can send what was left typed.
    EXPECT_EQ(sim.app.state().fieldText, "");
  }

  sim.app.openChat(chat);
  // Nothing takes the injected fault back. Bringing Messages to the front is enough for the same
  // call to send.
  sim.app.setFrontmost(true);
  EXPECT_TRUE(isNull(call("sendMessageInCurrentChat", {{"message", "Now in Messages"}})));
  EXPECT_EQ(lastOutgoing(chat).first, "Now in Messages");
}

TEST_F(TrivanePluginTest, AnOpenMenuIsClosedBeforeReturn) {
  // With the menu absent from the windows, the plug-in has to find it by searching the tree.
  sim.app.inject(SimulatedFailure::menuInTreeOnly);
  sim.app.openChat(QString::fromStdString("iMessage;-;" + twins.address));
  sim.app.stateFile().update([](auto& s) { s.menuOpen = true; });
  EXPECT_TRUE(isNull(call("sendMessageInCurrentChat", {{"message", "After the menu"}})));
  QStringList keys;
  for (const auto& key : calls("key")) keys << key.detail;
  // Key 53 closes the menu and key 36 is the Return that sends. The exact list also rules out a
  // Return before the menu is closed, and any further keys.
  EXPECT_EQ(keys, (QStringList{"53 down", "53 up", "36 down", "36 up"}));
  EXPECT_EQ(lastOutgoing(QString::fromStdString("iMessage;-;" + twins.address)).first,
            "After the menu");
}

}  // namespace
}  // namespace lumra::plugin
