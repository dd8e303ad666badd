/*
 * Drives WhatsappClient against a fake web client in a real browser. A test puts chats, messages,
 * contacts or media into the page through fake(), awaits the client's operation with run(), and
 * compares the answer with what the page recorded, such as batches loaded, mutes or downloads.
 * Messages refer to their chat by id, so the chat is added first. The media tests go further, to
 * the files on disk and to WaMediaCacheRepository, which keeps an entry per message in a settings
 * file. Failures surface as exceptions, and several tests compare their text exactly.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTimeZone>
#include <functional>

#include "tests/whatsapp/whatsapp_client_fixture.h"
#include "whatsapp/client/page_request_errors.h"
#include "whatsapp/client/page_scripts.h"
#include "whatsapp/module/wa_media_cache_repository.h"

namespace lumra::whatsapp {
namespace {

using nlohmann::json;

// messageIdOf() writes this chat into the ids it builds, so messages passed through it have to be
// added here.
constexpr auto kClientChat = "4915100000001@c.us";

// The operations of the client, on a signed-in fake web client in a real headless Chromium.
class ClientOperationsTest : public SignedInClientTest {
 protected:
  // The id is set last and wins over one in `extra`. The returned string is what later calls take
  // as the chat.
  QString addChat(const QString& id, json extra = json::object()) {
    extra["id"] = id;
    return fake("addChat(args[0])", {extra}).get<QString>();
  }
  // The body equals the id, so lists of messages can be compared by their texts. `t` is in Unix
  // seconds, and the result is the serialized key, such as false_<chat>_M1.
  QString addMessage(const QString& chat, const QString& id, int t, json extra = json::object()) {
    extra["chat"] = chat;
    extra["id"] = id;
    extra["body"] = id;
    extra["t"] = t;
    return fake("addMessage(args[0])", {extra}).get<QString>();
  }
};

// The id of a message the page holds in the client's chat, by its serialized key.
MessageId messageIdOf(const QString& serialized) {
  return MessageId::fromMap(json{{"id", serialized.section(u'_', 2)},
                                 {"fromMe", false},
                                 {"remote", kClientChat},
                                 {"_serialized", serialized}});
}

// Keeps the order of the answer, which the expectations rely on.
QStringList bodies(const std::vector<MessageModel>& messages) {
  QStringList texts;
  for (const auto& message : messages) texts << message.body();
  return texts;
}

// Both ends are included and the direction follows from them: ("M", 5, 1) gives M5 down to M1,
// ("H", 1, 16) gives H1 up to H16.
QStringList numbered(const QString& prefix, int from, int to) {
  QStringList texts;
  for (int i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1)
    texts << prefix + QString::number(i);
  return texts;
}

// Earlier batches are loaded only while a bound is missing or, without a newer bound, fewer
// than the limit are in hand.
TEST_F(ClientOperationsTest, GetMessagesLoadsOnlyTheBatchesItNeeds) {
  struct Case {
    const char* name;
    int history;  // messages older than the five loaded, in batches of 10
    WhatsappClient::GetMessagesOptions options;
    QStringList expected;
    int batches;
  };
  // The default limit is 20. Without bounds, 5 loaded messages grow to 15 and then 25, so two
  // batches do and the oldest five are cut. Below M5 there are 4, then 14, then 24, which leaves
  // M4 to M1 and H1 to H16. An unknown bound uses up all 30 in three batches and needs a fourth to
  // learn that no more come. A newer bound that is already loaded needs none.
  const std::vector<Case> cases = {
      {"an unknown older bound", 30, {.olderThanMessageId = "false_x@c.us_NOPE"}, {}, 4},
      {"limit 20 on five messages", 0, {}, numbered("M", 5, 1), 1},
      {"a bound with four loaded below it answers 20 in one call",
       30,
       {.olderThanMessageId = "M5"},
       [] { return numbered("M", 4, 1) + numbered("H", 1, 16); }(),
       2},
      {"no bounds", 30, {}, numbered("M", 5, 1) + numbered("H", 1, 15), 2},
      {"nothing newer than the newest", 30, {.newerThanMessageId = "M5"}, {}, 0},
      {"newer than a loaded one, limit 10,000",
       30,
       {.limit = 10'000, .newerThanMessageId = "M2"},
       numbered("M", 5, 3),
       0},
  };
  int chatNumber = 0;
  // A copy, because the bounds are rewritten below.
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    const auto chat =
        addChat(QStringLiteral("49151000001%1@c.us").arg(++chatNumber, 2, 10, QChar('0')));
    QString newest;
    // M1 is the oldest and M5 the newest, since the time grows with the number.
    for (int i = 1; i <= 5; ++i)
      newest = addMessage(chat, "M" + QString::number(i), 1'700'000'000 + i);
    fake("addHistory(args[0])", {{{"chat", chat}, {"count", c.history}, {"delay", 20}}});
    // Bounds name messages by their serialized key.
    const auto key = [&](const std::optional<QString>& id) -> std::optional<QString> {
      if (!id || id->contains(u'@')) return id;
      return QStringLiteral("false_%1_%2").arg(chat, *id);
    };
    c.options.olderThanMessageId = key(c.options.olderThanMessageId);
    c.options.newerThanMessageId = key(c.options.newerThanMessageId);
    EXPECT_EQ(bodies(run(client->getMessages(chat, c.options))), c.expected);
    // Read after the answer, so it covers what getMessages loaded for this chat.
    EXPECT_EQ(fake("batchesLoaded(args[0])", {chat}), c.batches);
  }
}

TEST_F(ClientOperationsTest, MutingSendsWholeSecondsOrMinusOneForNoEnd) {
  const auto chat = addChat(kClientChat);
  run(client->muteChat(chat));
  // Midnight in UTC is a multiple of 86,400 seconds, so an offset from the local time zone would
  // show as a remainder below.
  const QDateTime midnight(QDate(2031, 3, 4), QTime(0, 0), QTimeZone::utc());
  run(client->muteChat(chat, midnight));
  run(client->unmuteChat(chat));
  const auto mutes = fake("mutes()");
  ASSERT_EQ(mutes.size(), 3u);
  // -1 mutes without an end, while 0 lifts the mute; the two must not be mixed up.
  EXPECT_EQ(mutes[0]["expiration"], -1);
  EXPECT_EQ(mutes[1]["expiration"], midnight.toSecsSinceEpoch());
  EXPECT_EQ(mutes[1]["expiration"].get<qint64>() % 86'400, 0);
  EXPECT_EQ(mutes[2]["expiration"], 0);
  for (const auto& mute : mutes) EXPECT_EQ(mute["sendDevice"], true);
}

TEST_F(ClientOperationsTest, ChatsMessagesAndSeen) {
  const auto chat = addChat(kClientChat, {{"endOfHistoryTransferType", 0}});
  // Must not show up: two chats are in the page and getChats() answers one.
  addChat("0@c.us");
  const auto first = addMessage(chat, "Q1", 1'700'000'000);
  const auto chats = run(client->getChats());
  ASSERT_EQ(chats.size(), 1u);
  EXPECT_EQ(chats[0].id.serialized, kClientChat);
  EXPECT_EQ(run(client->getChatById(chat)).id.serialized, kClientChat);
  // A chat the page does not know is an error, not an empty answer.
  EXPECT_THROW(run(client->getChatById("404@c.us")), core::TypeError);

  EXPECT_TRUE(run(client->syncChat(chat)));
  // syncChat() works by a request the page sends out; the newest one must name this chat.
  EXPECT_EQ(fake("peerDataRequests()").back()["chatId"], kClientChat);

  const auto sent = run(client->sendMessage(chat, "hello"));
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ(sent->body(), "hello");
  EXPECT_TRUE(sent->fromMe());
  const auto reply = run(client->sendReplyMessage(chat, first, "answer"));
  ASSERT_TRUE(reply.has_value());
  EXPECT_TRUE(reply->hasQuotedMsg);
  // Follows the quote from the reply back to the message it answers.
  EXPECT_EQ(run(client->getRepliedMessage(reply->id.serialized)).id.serialized, first);
  // This message quotes nothing, so there is no replied message to give.
  EXPECT_THROW(run(client->getRepliedMessage(first)), core::TypeError);

  run(client->sendSeen(chat));
  try {
    run(client->sendSeen("404@c.us"));
    ADD_FAILURE() << "an unknown chat was marked seen";
  } catch (const core::Error& error) {
    EXPECT_STREQ(error.what(), "Failed to send seen");
  }
  // The account the fake page is signed in as.
  EXPECT_EQ(run(client->getMe()).wid.serialized, "4917600000000@c.us");
}

// A send answers the message when it went out (none when its record cannot be read), whatever
// failed after the page took it, and says so when it is known not to have gone out.
TEST_F(ClientOperationsTest, ASendTellsWhetherItsTextWentOut) {
  const auto chat = addChat(kClientChat);
  const auto quoted = addMessage(chat, "Q1", 1'700'000'000);
  // Makes the page's `%1` throw.
  const QString breakStore = "() => { window.Store.%1 = () => { throw new Error('Boom'); }; }";
  struct Case {
    const char* name;
    QString prepare;  // a script run in the page first
    QString chat;
    std::optional<QString> quoted;
    std::optional<QString> notSent;  // the failure, when known not sent
    bool readable = true;            // whether the sent message's record comes back
  };
  // The two breaks after the send action must still count as sent, since an error there would
  // invite a second send. The last three fail before the page takes the message and must say so
  // with the page's own reason.
  const std::vector<Case> cases = {
      {"sent", "", chat, std::nullopt, std::nullopt},
      {"a reply", "", chat, quoted, std::nullopt},
      {"the history request after the send action throws",
       breakStore.arg("HistorySync.sendPeerDataOperationRequest"), chat, std::nullopt,
       std::nullopt},
      {"the page's message reader throws after the send action",
       breakStore.arg("Validators.findLinks"), chat, std::nullopt, std::nullopt, false},
      {"a chat the page does not know", "", "404@c.us", std::nullopt, "Chat not found"},
      {"a quoted message the page does not know", "", chat, "false_x@c.us_GONE",
       "Could not get the quoted message."},
      {"the send action throws before it takes the message",
       breakStore.arg("SendMessage.addAndSendMsgToChat"), chat, std::nullopt, "Boom"},
  };
  int number = 0;
  // The page keeps each replaced function for the cases after it, so their order matters: the
  // broken reader comes after the cases that read their message back, and the broken send action
  // comes last.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.prepare.isEmpty()) run(client->evaluate(c.prepare));
    // A text of its own per case lets countBodies() count this send alone.
    const auto text = QStringLiteral("text %1").arg(++number);
    auto sending = c.quoted ? client->sendReplyMessage(c.chat, *c.quoted, text)
                            : client->sendMessage(c.chat, text);
    try {
      const auto sent = run(std::move(sending));
      // Reaching this point means no error was thrown, so no failure may have been expected.
      EXPECT_FALSE(c.notSent) << "sent";
      EXPECT_EQ(sent.has_value(), c.readable);
      if (sent) {
        EXPECT_EQ(sent->body(), text);
        EXPECT_EQ(sent->hasQuotedMsg, c.quoted.has_value());
      }
    } catch (const MessageNotSentError& error) {
      // When none was expected, `notSent` is empty and differs from any text, so an unexpected
      // error fails here too.
      EXPECT_EQ(c.notSent, QString::fromUtf8(error.what()));
    }
    // Exactly one also rules out a message sent twice; a failed send must leave no trace.
    EXPECT_EQ(fake("countBodies(args[0])", {text}), c.notSent ? 0 : 1);
  }
}

TEST_F(ClientOperationsTest, ReactionsComeInGroupsAndASentOneReturnsAsAnEvent) {
  const auto chat = addChat(kClientChat);
  const auto message = addMessage(chat, "R1", 1'700'000'000);
  EXPECT_TRUE(run(client->getReactionsByMessageId(message)).empty());
  // The two A reactions have a B between them, so an answer in order of arrival would differ from
  // the grouped one: senders 1 and 3 for A, then B.
  fake("react(args[0])",
       {json::array({{{"message", message}, {"emoji", "A"}, {"sender", "1@c.us"}, {"id", "X1"}},
                     {{"message", message}, {"emoji", "B"}, {"sender", "2@c.us"}, {"id", "X2"}},
                     {{"message", message}, {"emoji", "A"}, {"sender", "3@c.us"}, {"id", "X3"}}})});
  const auto reactions = run(client->getReactionsByMessageId(message));
  ASSERT_EQ(reactions.size(), 3u);
  EXPECT_EQ(reactions[0].senderId.serialized, "1@c.us");
  EXPECT_EQ(reactions[1].senderId.serialized, "3@c.us");
  EXPECT_EQ(reactions[2].reactionType, "B");

  // Reactions added above may have raised events already, so the wait is for one more than there
  // are now.
  const auto before = eventsOf<MessageReactionEvent>().size();
  run(client->sendReactionToMessage(message, "C"));
  const auto events = waitFor<MessageReactionEvent>(before + 1);
  EXPECT_EQ(events.back().payload.reactionType, "C");
  EXPECT_TRUE(events.back().payload.isFromMe);
  // An empty id and an unknown message are passed over in silence: the test fails if either call
  // throws.
  run(client->sendReactionToMessage("", "C"));
  run(client->sendReactionToMessage("false_x@c.us_GONE", "C"));
}

TEST_F(ClientOperationsTest, ContactsStatusesAndPictures) {
  fake("addContact(args[0])", {{{"id", "4915200000001@c.us"}, {"pushname", "Ann"}}});
  fake("setStatus('4915200000001@c.us', 'Busy')");
  fake("setProfilePicturePath('4915200000001@c.us', '/pictures/ann.jpg')");
  EXPECT_EQ(run(client->getContactById("4915200000001@c.us")).displayName(), "Ann");
  EXPECT_EQ(run(client->getContactAboutInfo("4915200000001@c.us")), "Busy");
  // No status was set for this number, which is an empty answer and not an error.
  EXPECT_EQ(run(client->getContactAboutInfo("4915200000002@c.us")), std::nullopt);
  // The page holds a relative path; the client hands out a full URL, resolved against the page's
  // address.
  EXPECT_EQ(run(client->getProfilePicUrl("4915200000001@c.us")),
            fakePage.url().resolved(QUrl("/pictures/ann.jpg")).toString());
  // The server's "no picture" is an answer, not a failure.
  EXPECT_EQ(run(client->getProfilePicUrl("4915200000002@c.us")), std::nullopt);
}

TEST_F(ClientOperationsTest, TheAccountAndAnyNumberResolveToAContactAsInWhatsappsStore) {
  // This contact was never added by the test; the account itself is in the store under its own
  // name.
  EXPECT_EQ(run(client->getContactById("4917600000000@c.us")).displayName(), "Fake Me");
  // Nobody saved this number; the store still gives its contact.
  EXPECT_NO_THROW(run(client->getContactById("4915299999999@c.us")));
}

TEST_F(ClientOperationsTest, PhoneNumbersAndGroups) {
  // Numbers not registered here count as unknown to the service, among them the one ending in 9
  // below.
  fake("register('15551234567@c.us')");
  fake("register('4915300000002@c.us')");
  fake("register('4915300000003@c.us')");
  // This number is registered but cannot be added directly, which leads to an invitation instead.
  fake("setAddCode('4915300000003@c.us', 403)");
  // Spaces, brackets, the dash and the plus sign are dropped: "+1 (555) 123-4567" becomes
  // 15551234567.
  const auto wid = run(client->getWidByPhoneNumber("+1 (555) 123-4567"));
  ASSERT_TRUE(wid.has_value());
  EXPECT_EQ(wid->serialized, "15551234567@c.us");
  EXPECT_EQ(wid->user, "15551234567");
  EXPECT_FALSE(run(client->getWidByPhoneNumber("+49 151 0000")).has_value());

  const json members = {"4915300000002@c.us", "4915300000003@c.us", "4915300000009@c.us"};
  // Runs the page's script directly to see the record of each participant: 200 for one added, 403
  // for one invited, 404 for one not registered.
  const auto answer = run(client->evaluate(pageScript(PageScript::createGroup),
                                           {"Team", members, json::object({{"comment", ""}})}));
  const auto& records = answer["participants"];
  EXPECT_EQ(records["4915300000002@c.us"]["statusCode"], 200);
  EXPECT_EQ(records["4915300000003@c.us"]["statusCode"], 403);
  EXPECT_EQ(records["4915300000003@c.us"]["isInviteV4Sent"], true);
  EXPECT_EQ(records["4915300000009@c.us"]["statusCode"], 404);
  EXPECT_EQ(records["4915300000009@c.us"]["message"],
            "The phone number is not registered on WhatsApp");
  EXPECT_EQ(records["4915300000009@c.us"]["isGroupCreator"], false);
  // Of the three participants, only the one with 403 was sent an invitation.
  EXPECT_EQ(fake("invitations()").size(), 1u);

  const auto created =
      run(client->createGroup("Pair", {"4915300000002@c.us", "4915300000009@c.us"}));
  EXPECT_EQ(created.title, "Pair");
  EXPECT_EQ(created.groupId.server, "g.us");
  // The unregistered number did not join, so the group is found by its one other member alone.
  const auto found = run(client->getChatIdWithExactParticipantIds({"4915300000002@c.us"}));
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->serialized, created.groupId.serialized);
}

// The worker's media queue: one download at a time, files written once under a safe name.
TEST_F(ClientOperationsTest, MediaDownloads) {
  const auto chat = addChat(kClientChat);
  // Returns the serialized key, which also names the folder the file is stored in.
  const auto media = [&](const QString& id, json extra) {
    extra["chat"] = chat;
    extra["id"] = id;
    return fake("addMedia(args[0])", {extra}).get<QString>();
  };
  const QString folder = cache.file("media");
  const auto first = media("P1", {{"mimetype", "image/jpeg"}, {"bytes", "first"}, {"delay", 300}});
  const auto second = media("P2", {{"mimetype", "application/pdf"},
                                   {"bytes", "second"},
                                   {"filename", "a/b/../c.pdf"},
                                   {"delay", 300}});
  // Both are requested before either is awaited, and with delays in the page they would overlap if
  // the queue let them.
  auto one = client->downloadMessageMedia(first, folder);
  auto two = client->downloadMessageMedia(second, folder);
  const auto stored = run(std::move(one));
  // Without a filename the file is named after the key, with the second half of the MIME type as
  // its extension: image/jpeg gives .jpeg.
  EXPECT_EQ(stored.path, QDir(folder).filePath(first + "/" + first + ".jpeg"));
  EXPECT_EQ(stored.filesize, 5);
  const auto document = run(std::move(two));
  // The folders in the sender's filename are dropped, so it cannot lead out of the message's own
  // folder, while `filename` keeps the text as it was sent.
  EXPECT_EQ(document.path, QDir(folder).filePath(second + "/c.pdf"));
  EXPECT_EQ(document.filename, "a/b/../c.pdf");
  EXPECT_EQ(fake("downloads()")["maxActive"], 1);

  // Another message's file of the same name is a file of its own; each reads its own bytes.
  const auto again =
      media("P3", {{"mimetype", "application/pdf"}, {"bytes", "newer"}, {"filename", "c.pdf"}});
  QSettings preferences(cache.file("preferences.ini"), QSettings::IniFormat);
  WaMediaCacheRepository cached(*client, folder, preferences);
  // Both files are called c.pdf; the folder per message keeps one from being taken for the other.
  for (const auto& [message, bytes] : {std::pair{second, "second"}, std::pair{again, "newer"}}) {
    QFile file(run(cached.getCachedMedia(messageIdOf(message))).path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
  }
  // A message's second download finds its own file and leaves it as it is.
  QFile written(document.path);
  // Changes the stored file, so that a second download which wrote it again would be noticed.
  ASSERT_TRUE(written.open(QIODevice::WriteOnly));
  written.write("kept");
  written.close();
  EXPECT_EQ(run(client->downloadMessageMedia(second, folder)).path, document.path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), "kept");

  // A null entry makes a plain message. The others are media that end in a failed stage, never
  // finish fetching or are gone; the caller gets the same error for all four.
  const std::vector<std::pair<const char*, json>> missing = {
      {"no media", json()},
      {"a failed stage",
       {{"mimetype", "image/png"},
        {"stage", "PREPARING"},
        {"stageAfterDownload", "ERROR_MISSING"}}},
      {"still fetching",
       {{"mimetype", "image/png"}, {"stage", "FETCHING"}, {"stageAfterDownload", "FETCHING"}}},
      {"gone from the server", {{"mimetype", "image/png"}, {"status404", true}}},
  };
  int number = 0;
  for (const auto& [name, fields] : missing) {
    SCOPED_TRACE(name);
    const auto id = QStringLiteral("N%1").arg(++number);
    const auto message = fields.is_null() ? addMessage(chat, id, 1'700'000'000) : media(id, fields);
    try {
      run(client->downloadMessageMedia(message, folder));
      ADD_FAILURE() << "a download succeeded";
    } catch (const core::Error& error) {
      EXPECT_STREQ(error.what(), "Message media not found");
    }
  }
}

// Two callers share a download, and the first, resumed by its answer, ends the client: the
// second resumes after it and ends there, storing nothing of what the gone client fetched.
TEST_F(ClientOperationsTest, ADownloadAnsweredAsItsClientGoesStoresNothing) {
  const auto chat = addChat(kClientChat);
  const auto photo = messageIdOf(
      fake("addMedia(args[0])",
           {{{"chat", chat}, {"id", "G1"}, {"mimetype", "image/png"}, {"bytes", "png"}}})
          .get<QString>());
  const QString folder = cache.file("whatsapp_cache/media");
  QSettings preferences(cache.file("preferences.ini"), QSettings::IniFormat);
  WaMediaCacheRepository cached(*client, folder, preferences);
  // The id, the folder and the callback are values, so the coroutine's frame owns them while it
  // waits. The client is a reference and is not touched after the await, as the callback destroys
  // it.
  const auto downloadThen = [](WhatsappClient& client, QString id, QString folder,
                               std::function<void()> then) -> QCoro::Task<> {
    co_await client.downloadMessageMedia(id, folder);
    then();
  };
  auto first = downloadThen(*client, photo.serialized, folder, [&] {
    clients.clear();
    client = nullptr;
  });
  // Asked for before the first is awaited, so both wait on the same download when the client goes.
  auto second = cached.getCachedMedia(photo);
  run(std::move(first));
  EXPECT_THROW(run(std::move(second)), core::StateError);
  // Neither caller may leave an entry behind, or a later run would trust it.
  EXPECT_FALSE(preferences.contains(WaMediaCacheRepository::keyOf(photo)));
  // A client that goes without its destroy leaves its browser for the next one to take over.
  for (const auto& group : browsers) ::kill(-group.toInt(), SIGKILL);
}

// A reply that a replaced worker would have sent never comes: the download fails at once and
// the next request for that media is sent anew instead of waiting for the lost one.
TEST_F(ClientOperationsTest, ALostDownloadReplyDoesNotBlockItsMedia) {
  const auto chat = addChat(kClientChat);
  // With a delay of -1 the page starts the download but never answers.
  const auto message =
      fake("addMedia(args[0])",
           {{{"chat", chat}, {"id", "L1"}, {"mimetype", "image/png"}, {"delay", -1}}})
          .get<QString>();
  auto lost = client->downloadMessageMedia(message, cache.file("media"));
  // The request must have reached the page before its worker is replaced, or no reply would be
  // lost.
  waitUntil([&] { return fake("downloads()")["started"] == 1; }, kDeadline);
  // Moves the test's clock without real waiting, far enough for checkConnection() to replace the
  // worker.
  clock.advance(11min);
  run(client->checkConnection());
  EXPECT_THROW(run(std::move(lost)), core::Error);
  // The new worker's page does not hold the message: an answer, where a stale entry would wait.
  try {
    run(client->downloadMessageMedia(message, cache.file("media")));
    ADD_FAILURE() << "the media appeared";
  } catch (const core::Error& error) {
    EXPECT_STREQ(error.what(), "Message media not found");
  }
}

// Media answered from the file while it exists, through an entry per message that outlives
// the repository.
TEST_F(ClientOperationsTest, TheMediaCacheDownloadsOnceAndAgainOnlyForAMissingFile) {
  const auto chat = addChat(kClientChat);
  const auto photo = messageIdOf(
      fake("addMedia(args[0])",
           {{{"chat", chat}, {"id", "C1"}, {"mimetype", "image/png"}, {"bytes", "png"}}})
          .get<QString>());
  const QString folder = cache.file("whatsapp_cache/media");
  QSettings preferences(cache.file("preferences.ini"), QSettings::IniFormat);
  // On the heap so that it can be destroyed halfway, before a second one reads the same
  // preferences.
  auto first = std::make_unique<WaMediaCacheRepository>(*client, folder, preferences);
  const auto cached = run(first->getCachedMedia(photo));
  EXPECT_EQ(cached.path, QDir(folder).filePath(photo.serialized + "/" + photo.serialized + ".png"));
  EXPECT_EQ(cached.filename, std::nullopt);
  // The three bytes of "png".
  EXPECT_EQ(cached.filesize, 3);
  // Compact JSON with the keys in this order and null for the missing filename; the text is
  // compared as a whole, so a changed order or spacing fails.
  EXPECT_EQ(preferences.value(WaMediaCacheRepository::keyOf(photo)).toString(),
            QStringLiteral(R"({"path":"%1","filename":null,"filesize":3})").arg(cached.path));

  // A new repository over the same preferences, as after a restart.
  first.reset();
  WaMediaCacheRepository second(*client, folder, preferences);
  EXPECT_EQ(run(second.getCachedMedia(photo)), cached);
  // Still the one download from before: the second repository answered from the entry and the
  // file.
  EXPECT_EQ(fake("downloads()")["started"], 1);
  // The entry alone is not enough. With its file gone the media is fetched again, to the same
  // path, and the count goes to 2.
  ASSERT_TRUE(QFile::remove(cached.path));
  EXPECT_EQ(run(second.getCachedMedia(photo)), cached);
  EXPECT_EQ(fake("downloads()")["started"], 2);
  EXPECT_TRUE(QFile::exists(cached.path));

  const auto plain = messageIdOf(addMessage(chat, "T1", 1'700'000'000));
  try {
    run(second.getCachedMedia(plain));
    ADD_FAILURE() << "a message without media was stored";
  } catch (const core::Error& error) {
    EXPECT_STREQ(error.what(), "Message media not found");
  }
  // A failed download stores no entry, so a later request asks the page again.
  EXPECT_FALSE(preferences.contains(WaMediaCacheRepository::keyOf(plain)));
}

TEST(CachedMedia, AbsentNameAndSizeAreStoredAsNullAndReadBack) {
  // One record with the path alone and one with every field, as the optional ones may be missing.
  const std::vector<CachedMedia> records = {
      {.path = "/m/a.png"},
      {.path = "/m/b.pdf", .filename = "b.pdf", .filesize = 12},
  };
  for (const auto& record : records) {
    const auto text = record.toJson().dump();
    // Goes through text, as the preferences store it, and not just through the JSON object.
    EXPECT_EQ(CachedMedia::fromJson(json::parse(text)), record) << text;
  }
  // Missing values are written as null and their keys stay, so every record has the same three.
  EXPECT_EQ(records[0].toJson().dump(), R"({"path":"/m/a.png","filename":null,"filesize":null})");
  // The path is the one field that may not be null.
  EXPECT_THROW(CachedMedia::fromJson({{"path", nullptr}}), core::FormatError);
}

}  // namespace
}  // namespace lumra::whatsapp
