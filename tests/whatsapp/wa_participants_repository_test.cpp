#include "whatsapp/module/wa_participants_repository.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>

#include "core/await_all.h"
#include "core/net/file_download.h"
#include "testing/feature_fakes/feature_fakes.h"
#include "testing/loopback_server/loopback_server.h"
#include "tests/whatsapp/whatsapp_client_fixture.h"
#include "wa_test_ids.h"
#include "whatsapp/module/wa_photos.h"

namespace lumra::whatsapp {
namespace {

using nlohmann::json;

WhatsappWid wid(const QString& serialized) {
  return toObjectId(WidModel::fromSerialized(serialized));
}

// WhatsApp accounts turned into persons, on a signed-in fake web client in a real headless
// Chromium.
class WaParticipantsRepositoryTest : public SignedInClientTest {
 protected:
  void SetUp() override {
    SignedInClientTest::SetUp();
    repository = std::make_unique<WaParticipantsRepository>(*client, cache.file("whatsapp_cache"),
                                                            people, network);
    // Counts the page's contact look-ups.
    fake("countContactLookUps = 0");
    run(client->evaluate(
        "() => { const find = window.WWebJS.getContact; window.WWebJS.getContact = (id) => { "
        "window.fake.countContactLookUps += 1; return find(id); }; }"));
  }
  void TearDown() override {
    repository.reset();
    SignedInClientTest::TearDown();
  }

  void addContact(const QString& id, json fields = json::object()) {
    fields["id"] = id;
    fake("addContact(args[0])", {fields});
  }
  int contactLookUps() { return fake("countContactLookUps").get<int>(); }
  std::optional<core::ParticipantEntity> person(qint64 id) { return people.notifier.value(id); }

  testing::FakeParticipants people;
  QNetworkAccessManager network;
  std::unique_ptr<WaParticipantsRepository> repository;
};

TEST_F(WaParticipantsRepositoryTest, GroupMembersComePageByPageWithoutUnknownLidMembers) {
  QStringList members;
  for (int i = 1; i <= 5; ++i) {
    members << QStringLiteral("491511234567%1@c.us").arg(i);
    addContact(members.back(), {{"pushname", "Member " + std::to_string(i)}});
  }
  fake("addChat(args[0])", {{{"id", kGroup}, {"members", members}}});
  const auto page = run(repository->getParticipantIds(wid(kGroup), 0, 20));
  ASSERT_EQ(page.size(), 5u);
  for (std::size_t i = 0; i < page.size(); ++i)
    EXPECT_EQ(person(page[i])->displayName, QStringLiteral("Member %1").arg(i + 1));
  EXPECT_TRUE(run(repository->getParticipantIds(wid(kGroup), 5, 20)).empty());
  EXPECT_EQ(run(repository->getParticipantIds(wid(kGroup), 3, 20)).size(), 2u);

  // A member known only by a "lid" id carries no phone to find a person by: the page is not
  // even asked for its contact.
  addContact("81234567890123@lid", {{"pushname", "Hidden"}});
  fake("addChat(args[0])",
       {{{"id", "120363000000002@g.us"}, {"members", {members[0], "81234567890123@lid"}}}});
  const auto lookUps = contactLookUps();
  EXPECT_EQ(run(repository->getParticipantIds(wid("120363000000002@g.us"), 0, 20)),
            std::vector<qint64>{page[0]});
  EXPECT_EQ(contactLookUps(), lookUps);

  // A personal chat has no member list; a member whose contact the page lacks is left out.
  fake("addChat(args[0])", {{{"id", "4915112345679@c.us"}}});
  fake("refuseContact(args[0])", {"4915112345670@c.us"});
  EXPECT_TRUE(run(repository->getParticipantIds(wid("4915112345679@c.us"), 0, 20)).empty());
  EXPECT_EQ(run(repository->getParticipantId(wid("4915112345670@c.us"))), std::nullopt);
}

// Walked as the panel's paged list walks it: each page starts where the ids so far end.
TEST_F(WaParticipantsRepositoryTest, PagedMembersListEachPersonOnceWhenSomeHaveNoPersonOrShareOne) {
  const QString a = "4915112345671@c.us", b = "4915112345672@c.us", c = "4915112345673@c.us";
  for (const auto& member : {a, b, c}) addContact(member, {{"pushname", member.left(13).toStdString()}});
  const qint64 personA = run(repository->getParticipantId(wid(a))).value();
  // The same person again under a second account, and a member the page has no contact of.
  people.accounts.emplace(wid("81234567890123@lid"), personA);
  fake("refuseContact(args[0])", {"4915112345670@c.us"});
  const QStringList members{"4915112345670@c.us", a, b, "81234567890123@lid", c};
  for (const int limit : {20, 2, 1}) {
    const QString group = QStringLiteral("1203630000001%1@g.us").arg(limit, 2, 10, QChar('0'));
    fake("addChat(args[0])", {{{"id", group}, {"members", members}}});
    std::vector<qint64> listed;
    for (int pages = 0; pages < 10; ++pages) {
      const auto page = run(repository->getParticipantIds(wid(group), int(listed.size()), limit));
      if (page.empty()) break;
      EXPECT_LE(page.size(), std::size_t(limit));
      listed.insert(listed.end(), page.begin(), page.end());
    }
    ASSERT_EQ(listed.size(), 3u) << "page size " << limit;
    EXPECT_EQ(listed[0], personA);
    EXPECT_EQ(person(listed[1])->displayName, b.left(13));
    EXPECT_EQ(person(listed[2])->displayName, c.left(13));
  }
}

TEST_F(WaParticipantsRepositoryTest, ASavedPersonIsAnsweredWithoutAskingThePage) {
  const auto saved =
      run(people.fetchParticipantByMessengerParticipant(wid("4915112345678@c.us"), "Ann", {}, {}));
  EXPECT_EQ(run(repository->getParticipantId(wid("4915112345678@c.us"))), saved.id);
  EXPECT_EQ(run(repository->getParticipantIdForPersonalDialog(wid("4915112345678@c.us"))),
            saved.id);
  // Saved people are answered even for "lid" ids.
  const auto lid =
      run(people.fetchParticipantByMessengerParticipant(wid("812345@lid"), "Bo", {}, {}));
  EXPECT_EQ(run(repository->getParticipantId(wid("812345@lid"))), lid.id);
  EXPECT_EQ(contactLookUps(), 0);

  EXPECT_EQ(run(repository->findDialogIdWithSameParticipants({wid("4915112345678@c.us")})),
            std::optional<core::UnifiedObjectId>(wid("4915112345678@c.us")));
  EXPECT_EQ(run(repository->findPersonalDialogForParticipant(wid("4915112345678@c.us"))),
            std::optional<core::UnifiedObjectId>(wid("4915112345678@c.us")));
}

QStringList unavailableLines;

// Rows of one author ask for their person side by side: the page is asked once, and an account
// it cannot give is not asked again, nor logged again, until the page reports ready.
TEST_F(WaParticipantsRepositoryTest, EachAccountIsAskedOnceAndARefusedOneAgainOnlyAfterReady) {
  const QString known = "4915112345671@c.us", refused = "4915112345670@c.us";
  addContact(known, {{"pushname", "Ann"}});
  fake("refuseContact(args[0])", {refused.toStdString()});
  unavailableLines.clear();
  const auto previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& line) {
        if (line.contains("unavailable")) unavailableLines << line;
      });
  const auto askSideBySide = [&](const QString& account) {
    std::vector<QCoro::Task<std::optional<qint64>>> asks;
    for (int row = 0; row < 8; ++row) asks.push_back(repository->getParticipantId(wid(account)));
    return run(core::awaitAll(std::move(asks)));
  };

  const auto persons = askSideBySide(known);
  ASSERT_TRUE(persons.front());
  EXPECT_EQ(persons, std::vector<std::optional<qint64>>(8, persons.front()));
  EXPECT_EQ(contactLookUps(), 1);
  EXPECT_EQ(askSideBySide(refused), std::vector<std::optional<qint64>>(8, std::nullopt));
  EXPECT_EQ(run(repository->getParticipantId(wid(refused))), std::nullopt);
  EXPECT_EQ(contactLookUps(), 2);
  EXPECT_EQ(unavailableLines.size(), 1) << unavailableLines.join('\n').toStdString();

  // Ready again, the page may have the contact: it is asked once more, and still refusing, it
  // is kept as unavailable again.
  int readies = 0;
  auto counting = client->eventsStream().listen(
      [&](const WhatsappEvent& event) { readies += std::holds_alternative<ReadyEvent>(event); });
  client->eventsStream().add(ReadyEvent{});
  waitUntil([&] { return readies == 1; }, kDeadline);
  EXPECT_EQ(askSideBySide(refused), std::vector<std::optional<qint64>>(8, std::nullopt));
  EXPECT_EQ(contactLookUps(), 3);
  // The person found is kept: the known account is not asked again.
  EXPECT_EQ(run(repository->getParticipantId(wid(known))), persons.front());
  EXPECT_EQ(contactLookUps(), 3);
  qInstallMessageHandler(previous);
  EXPECT_EQ(unavailableLines.size(), 2);
}

// A person from the address book, named by a phone, is found by the account's number; the
// contact's name replaces that name unless the user chose it, and the photo and "about" text
// are filled in.
TEST_F(WaParticipantsRepositoryTest, APhoneNamedPersonTakesTheContactsNameUnlessTheUserChoseIt) {
  struct Case {
    const char* account;
    bool renamedByUser;
    const char* expectedName;
  };
  const std::vector<Case> cases = {
      {"4915112345671@c.us", false, "Ann"},
      {"4915112345672@c.us", true, "+4915112345672"},
  };
  qint64 next = 1000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account);
    const QString account = c.account;
    const auto phone = "+" + account.section(u'@', 0, 0);
    people.addPerson({.id = ++next,
                      .displayName = phone,
                      .phones = {phone},
                      .displayNameChanged = c.renamedByUser});
    addContact(account, {{"pushname", "Ann"}});
    fake("setStatus(args[0], 'Out hiking')", {account.toStdString()});
    const auto picture = "/pictures/" + account.toStdString() + ".jpg";
    fakePage.serve(picture, "jpeg bytes");
    fake("setProfilePicturePath(args[0], args[1])", {account.toStdString(), picture});

    EXPECT_EQ(run(repository->getParticipantId(wid(account))), next);
    const auto photo = QDir(repository->avatarsFolder()).filePath(account + ".jpg");
    waitUntil([&] { return person(next)->bio == u"Out hiking" && person(next)->photoLocalUrl; },
              kDeadline);
    EXPECT_EQ(person(next)->displayName, c.expectedName);
    EXPECT_EQ(person(next)->photoLocalUrl, photo);
    QFile file(photo);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "jpeg bytes");
  }
}

// One fetch for contact and group photos: a name safe inside its folder, http(s) only, a size
// cap, and a file that takes its name only once complete.
TEST(FetchPhoto, StoresOnlySafeSmallHttpPhotosOnce) {
  testing::LoopbackServer server;
  server.serve("/small.jpg", "small");
  server.serve("/large.jpg", std::string(kPhotoMaxBytes + 1, 'x'));
  server.serve("/unannounced.jpg", std::string(kPhotoMaxBytes + 1, 'x'), false);
  server.start();
  testing::TempDir folder;
  QNetworkAccessManager network;
  const auto fetch = [&](const QString& url, const QString& id) {
    return testing::await(fetchPhoto(network, url, folder.path(), id), kDeadline);
  };

  EXPECT_EQ(fetch(server.url("/small.jpg").toString(), "a/../1@c.us"), folder.file("1@c.us.jpg"));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"1@c.us.jpg"});
  // A file already there is answered without a download.
  EXPECT_EQ(fetch(server.url("/gone.jpg").toString(), "1@c.us"), folder.file("1@c.us.jpg"));

  for (const auto* url : {"file:///etc/passwd", "ftp://127.0.0.1/x.jpg", "not a url"})
    EXPECT_THROW(fetch(url, "2@c.us"), core::FormatError) << url;
  for (const auto* path : {"/large.jpg", "/unannounced.jpg", "/missing.jpg"})
    EXPECT_THROW(fetch(server.url(path).toString(), "3@c.us"), core::DownloadError) << path;
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"1@c.us.jpg"});
  EXPECT_EQ(
      server.requestedPaths(),
      (std::vector<std::string>{"/small.jpg", "/large.jpg", "/unannounced.jpg", "/missing.jpg"}));
}

}  // namespace
}  // namespace lumra::whatsapp
