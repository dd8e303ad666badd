/*
 * Checks what a WhatsApp chat turns into once it is a dialog entity: its mute state, its preview
 * line with the writer's name, its stored group record and its group photo. Small builders make
 * message and chat models, and entityOf turns a chat model into a dialog over real stores in a
 * temporary folder. The first tests drive the dialog's methods directly; the later ones call
 * onDialogVisible against a fake page and then read the groups store, the photo folder and the
 * paths the page was asked for. Both kinds share DialogEntityFixture, which borrows its folder and
 * client and so has to be destroyed before them.
 */
#include "whatsapp/module/whatsapp_dialog_entity.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTextDocument>
#include <algorithm>

#include "core/ui/theme.h"
#include "features/groups/group_dialog_info.h"
#include "tests/whatsapp/wa_module_stores.h"
#include "tests/whatsapp/whatsapp_client_fixture.h"
#include "wa_test_ids.h"
#include "whatsapp/module/whatsapp_wid.h"

namespace lumra::whatsapp {
namespace {

using nlohmann::json;

// Group records from the groups store; nobody is a known person.
class StoreRecords final : public core::DialogRecords {
 public:
  explicit StoreRecords(features::GroupsRepository& groups) : _groups(groups) {}
  // The store is read at the time of the call, and the title is passed on as it came, empty
  // included.
  std::shared_ptr<core::DialogPrimaryInfo> groupDialogInfo(const core::UnifiedObjectId& dialogId,
                                                           std::optional<QString> title) override {
    return std::make_shared<features::GroupDialogInfo>(_groups.groups()[dialogId], title);
  }
  QCoro::Task<std::optional<qint64>> getParticipantIdForPersonalDialog(
      core::UnifiedObjectId) override {
    // The co_return is what makes this a coroutine, so the caller can await it like a real lookup
    // and get no participant.
    co_return std::nullopt;
  }
  std::shared_ptr<core::DialogPrimaryInfo> personalDialogInfo(qint64) override { return nullptr; }

 private:
  features::GroupsRepository& _groups;
};

// An incoming text message in kChat, sent t seconds after the epoch. No rawAuthor is set and
// rawFrom is kChat even when the message is later put in a group, so a test about a group's writer
// has to set the author itself.
MessageModel message(const QString& id, qint64 t, std::optional<QString> body = std::nullopt) {
  return MessageModel{.id = {.id = id,
                             .fromMe = false,
                             .remote = kChat,
                             .serialized = "false_" + QString(kChat) + "_" + id},
                      .rawFrom = WidModel::fromSerialized(kChat),
                      .rawBody = std::move(body),
                      .type = MessageTypes::text,
                      .timestamp = QDateTime::fromSecsSinceEpoch(t)};
}

// The flag alone decides whether group metadata is set; the id is not looked at, so callers must
// pass an id that fits the flag.
ChatModel chat(const QString& id, bool isGroup, std::optional<QString> title,
               std::optional<MessageModel> last = std::nullopt) {
  ChatModel chat{.id = WidModel::fromSerialized(id),
                 .lastMessage = std::move(last),
                 .title = std::move(title)};
  // Empty metadata is enough here: entityOf picks the dialog type from isGroup(), and no member or
  // setting of the group is needed.
  if (isGroup) chat.groupMetadata = GroupMetadataModel{};
  return chat;
}

// Parses the span's HTML and keeps the visible text, so expectations such as "You: Hi" do not
// depend on colours or tags.
QString plainText(const core::RichTextSpan& span) {
  QTextDocument document;
  document.setHtml(span.html);
  return document.toPlainText();
}

// WhatsApp dialogs over the real feature stores; `client` is never started unless a test
// drives the page.
class DialogEntityFixture {
 protected:
  DialogEntityFixture(testing::TempDir& folder, WhatsappClient& client)
      : _folder(folder), _client(client), stores(folder) {}
  // The destructor body runs before any member is destroyed, so the dialogs are disposed while the
  // stores, media cache and client they work with still exist.
  ~DialogEntityFixture() {
    for (const auto& dialog : dialogs) dialog->dispose();
  }

  WhatsappDialogServices services() {
    return {.client = _client,
            .groups = *stores.groups,
            .people = stores.people,
            .network = network,
            .applicationSupportFolder = _folder.path()};
  }
  // Builds a new entity on each call, even for an id used before, over the same stores. That lets
  // a test meet a chat a second time as if after a restart. The fixture keeps the entity, so a
  // test may use the result without holding it.
  std::shared_ptr<WhatsappDialogEntity> entityOf(const ChatModel& chat) {
    const auto type = chat.isGroup() ? core::DialogType::group : core::DialogType::user;
    auto list = std::make_unique<WaChatMessagesState>(chat.id, *stores.suggestions, _client, type,
                                                      media, stores.people);
    dialogs.push_back(
        WhatsappDialogEntity::fromChat(chat, services(), draft, std::move(list), settings));
    return dialogs.back();
  }
  // The preview is dereferenced unchecked, so the dialog must have a last message.
  static QString spanOf(const WhatsappDialogEntity& dialog) {
    return plainText(testing::await(dialog.lastMessagePreview()->getMessageSpan(
        core::ui::ChatsTextStyles(core::ui::appTheme()))));
  }

  testing::TempDir& _folder;
  WhatsappClient& _client;
  WaModuleStores stores;
  QNetworkAccessManager network;
  // Its initializer reads the client, the folder and stores.preferences, so it must stay declared
  // below all three.
  WaMediaCacheRepository media{_client, _folder.file("whatsapp_cache/media"), stores.preferences};
  core::UnifiedDialogEntity::DraftHolder draft;
  core::UnifiedDialogEntity::NotificationSettingsHolder settings;
  std::vector<std::shared_ptr<WhatsappDialogEntity>> dialogs;
};

class WhatsappDialogEntityTest : public ::testing::Test {
 protected:
  // Declaration order matters: the client's database lies in the folder and the client takes the
  // clock, so both are built before it and outlive it.
  testing::TempDir folder;
  testing::ManualClock clock{std::chrono::system_clock::time_point(100h)};
  WhatsappClient client{folder.file("app_local_sqlite.db"),
                        [](const QString&, const core::StackTrace&) {},
                        WhatsappOptions::forModule(folder.path(), "/usr/bin/chromium"), clock};
};

// The order of the bases is needed. The first one builds folder and client, which the second
// borrows in its constructor; on the way out the dialogs are disposed before the client goes.
// Swapped, DialogEntityFixture would open its stores on a folder not yet constructed.
class WhatsappDialogEntityStoresTest : public WhatsappDialogEntityTest, public DialogEntityFixture {
 protected:
  WhatsappDialogEntityStoresTest() : DialogEntityFixture(folder, client) {}
};

TEST_F(WhatsappDialogEntityStoresTest, MuteExpirationGivesTheNativeMuteState) {
  struct Case {
    qint64 expiration;
    bool muted;
    std::optional<QDateTime> until;
  };
  // An expiration of -1 means muted with no end, while 0 means not muted and still gives the epoch
  // as its end. Other values are seconds: 1,700,000,000 is 2023-11-14 22:13:20 UTC, a time already
  // past, so the chat counts as unmuted. QDateTime compares instants, so local and UTC values
  // match.
  const std::vector<Case> cases = {
      {-1, true, std::nullopt},
      {0, false, QDateTime::fromSecsSinceEpoch(0)},
      {1'700'000'000, false, QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC)},
  };
  for (const auto& c : cases) {
    auto record = chat(kChat, false, "Ann");
    record.muteExpiration = c.expiration;
    const auto dialog = entityOf(record);
    EXPECT_EQ(dialog->nativeMutedValue(), c.muted) << c.expiration;
    EXPECT_EQ(dialog->nativeMutedUntilValue(), c.until) << c.expiration;
  }
}

TEST_F(WhatsappDialogEntityStoresTest, PreviewsNameTheMessageAndInAGroupItsWriter) {
  // Ann is stored before any dialog is built, so the "known author" case finds her name; nobody
  // else is registered.
  const auto ann = testing::await(stores.people.fetchParticipantByMessengerParticipant(
      toObjectId(WidModel::fromSerialized(kAnn)), "Ann", {}, {}));
  // Every case starts from the same incoming "Hi" and changes just what it is about.
  const auto of = [](std::function<void(MessageModel&)> change) {
    auto m = message("M1", 1'700'000'000, "Hi");
    change(m);
    return m;
  };
  struct Case {
    const char* name;
    bool isGroup;
    MessageModel message;
    QString text;
    QString span;
  };
  // The plain text and the styled span are checked apart because they can differ: a group notice
  // reads "Gp2" as text but "No messages" as a span. The "You: " prefix appears in groups and not
  // in personal chats. A writer who is unknown or absent leaves the bare body. An image's raw body
  // is not shown as a caption; the type's name stands in for it.
  const std::vector<Case> cases = {
      {"group notice", true, of([](auto& m) { m.type = MessageTypes::gp2, m.rawBody = ""; }), "Gp2",
       "No messages"},
      {"own in a group", true, of([](auto& m) { m.id.fromMe = true; }), "Hi", "You: Hi"},
      {"own in a personal chat", false, of([](auto& m) { m.id.fromMe = true; }), "Hi", "Hi"},
      {"known author", true, of([](auto& m) { m.rawAuthor = WidModel::fromSerialized(kAnn); }),
       "Hi", "Ann: Hi"},
      {"unknown author", true, of([](auto&) {}), "Hi", "Hi"},
      {"no author", true, of([](auto& m) { m.rawFrom.reset(); }), "Hi", "Hi"},
      {"image without caption", false,
       of([](auto& m) { m.type = MessageTypes::image, m.rawBody = "aGk=", m.directPath = "/m"; }),
       "Image", "Image"},
      {"voice note", false, of([](auto& m) { m.type = MessageTypes::voice, m.rawBody = ""; }),
       "Voice", "Voice"},
      {"no body, no type", false, of([](auto& m) { m.type.reset(), m.rawBody.reset(); }), "", ""},
  };
  // In a fresh store the first person gets id 1; a different id would mean the store was not empty
  // at the start.
  ASSERT_EQ(ann.id, 1);
  for (const auto& c : cases) {
    const auto dialog = entityOf(chat(c.isGroup ? kGroup : kChat, c.isGroup, "Chat", c.message));
    EXPECT_EQ(dialog->lastMessagePreview()->messageText(), c.text) << c.name;
    EXPECT_EQ(spanOf(*dialog), c.span) << c.name;
  }
}

// The writer's name in a group's line is the person's record as it reads now.
TEST_F(WhatsappDialogEntityStoresTest, AGroupLineFollowsItsWritersRecord) {
  const auto ann = testing::await(stores.people.fetchParticipantByMessengerParticipant(
      toObjectId(WidModel::fromSerialized(kAnn)), "Ann", {}, {}));
  auto last = message("M1", 1'700'000'000, "Hi");
  last.rawAuthor = WidModel::fromSerialized(kAnn);
  const auto dialog = entityOf(chat(kGroup, true, "Team", last));
  int changes = 0;
  const auto counting = dialog->addListener([&] { ++changes; });
  EXPECT_EQ(spanOf(*dialog), "Ann: Hi");

  // Nothing is called on the dialog itself: the change in the people store alone must notify its
  // listeners, exactly once.
  testing::await(stores.people.updateParticipantPrimaryInfo(ann.id, "Anna", std::nullopt, {}));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(spanOf(*dialog), "Anna: Hi");
  // With the record gone the line falls back to the bare body, as for a writer who was never
  // known.
  stores.people.notifier.deleteById(ann.id);
  EXPECT_EQ(spanOf(*dialog), "Hi");
}

TEST_F(WhatsappDialogEntityStoresTest, OnlyAnEditOfThePreviewedMessageChangesIt) {
  const auto older = message("M1", 1'700'000'000, "old");
  const auto last = message("M2", 1'700'000'100, "new");
  const auto dialog = entityOf(chat(kChat, false, "Ann", last));
  int changes = 0;
  const auto counting = dialog->addListener([&] { ++changes; });

  // Both messages are in the same chat and differ in id, M1 against M2, so an edit of M1 must
  // neither alter the preview nor notify.
  dialog->onLastMessageEdited({.message = older, .newBody = "old, edited"});
  EXPECT_EQ(dialog->lastMessagePreview()->messageText(), "new");
  EXPECT_EQ(changes, 0);
  dialog->onLastMessageEdited({.message = last, .newBody = "new, edited"});
  EXPECT_EQ(dialog->lastMessagePreview()->messageText(), "new, edited");
  EXPECT_EQ(spanOf(*dialog), "new, edited");
  EXPECT_EQ(changes, 1);

  // An empty last message removes the preview altogether rather than leaving an empty one.
  dialog->onLastMessageChanged(std::nullopt);
  EXPECT_FALSE(dialog->lastMessagePreview());
}

// Dialogs shown for the first time, on a signed-in fake web client in a real headless Chromium.
class WhatsappDialogEntityPageTest : public SignedInClientTest {
 protected:
  // The base goes first because it provides the client that the fixture binds to.
  void SetUp() override {
    SignedInClientTest::SetUp();
    fixture = std::make_unique<Fixture>(cache, *client);
  }
  // The reverse of SetUp: the dialogs are disposed and the stores closed while the client still
  // exists.
  void TearDown() override {
    fixture.reset();
    SignedInClientTest::TearDown();
  }

  // Held as a member instead of inherited, since the client exists only after SetUp. The using
  // lines open the protected members to the tests.
  struct Fixture : DialogEntityFixture {
    Fixture(testing::TempDir& folder, WhatsappClient& client)
        : DialogEntityFixture(folder, client) {}
    using DialogEntityFixture::entityOf;
    using DialogEntityFixture::spanOf;
    using DialogEntityFixture::stores;
  };

  // Shows the dialog's row once; the load's failure, if any, stays inside.
  void show(WhatsappDialogEntity& dialog) {
    // The records live on this stack frame, so the showing must be finished before the function
    // returns; run waits for it.
    StoreRecords records(*fixture->stores.groups);
    run(dialog.onDialogVisible(&view, records));
  }
  // Empty when no group is stored under the id, which lets tests tell a group never saved from one
  // saved without a photo.
  std::optional<features::GroupEntity> record(const QString& id) {
    return fixture->stores.groups->groups().value(toObjectId(WidModel::fromSerialized(id)));
  }
  void addGroup(const QString& id, json fields = json::object()) {
    // The id and members are written last and so win over the same keys in fields.
    fields.update({{"id", id}, {"members", {kAnn}}});
    fake("addChat(args[0])", {fields});
    // The photo is looked up through the group's contact, so a group without one could not reach
    // that step.
    fake("addContact(args[0])", {{{"id", id}}});
  }

  QObject view;
  std::unique_ptr<Fixture> fixture;
};

TEST_F(WhatsappDialogEntityPageTest, AGroupWithoutTitleIsUnknownUntilThePageNamesIt) {
  addGroup(kGroup, {{"title", nullptr}});
  show(*fixture->entityOf(chat(kGroup, true, std::nullopt)));
  ASSERT_TRUE(record(kGroup));
  EXPECT_EQ(record(kGroup)->name(), "Unknown chat");

  // Met again (after a restart, say) with the page's title.
  const auto named = fixture->entityOf(chat(kGroup, true, "Team"));
  // A second entity over the same stores: the record saved as "Unknown chat" must be renamed, not
  // kept.
  show(*named);
  EXPECT_EQ(record(kGroup)->name(), "Team");
  // The dialog's own title may follow the store a little later, so it is waited for.
  testing::waitUntil([&] { return named->primaryInfo()->title() == "Team"; }, kDeadline);
  EXPECT_FALSE(record(kGroup)->photoPath);
}

// A group photo is stored under a name made from the page's id, kept inside its folder, and
// a photo already there is taken without a download.
TEST_F(WhatsappDialogEntityPageTest, GroupPhotosAreKeptInsideTheirFolderAndFetchedOnce) {
  const auto folder = QDir(cache.path()).filePath("group_avatars");
  struct Case {
    const char* id;
    bool onDisk;
    QString file;
  };
  const std::vector<Case> cases = {
      {"120363000000002@g.us", true, QDir(folder).filePath("120363000000002@g.us.jpg")},
      {"x/../../120363000000003@g.us", false, QDir(folder).filePath("120363000000003@g.us.jpg")},
  };
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    addGroup(c.id);
    // The case's position in the vector numbers its picture, /pictures/0.jpg and /pictures/1.jpg,
    // so requests can be counted per case. This needs c to be a reference into cases, not a copy.
    const auto picture = "/pictures/" + std::to_string(&c - cases.data()) + ".jpg";
    fakePage.serve(picture, "fresh");
    fake("setProfilePicturePath(args[0], args[1])", {c.id, picture});
    // The file on disk says "kept" and the page serves "fresh", so the content read back shows
    // which one was used. The inner QFile closes at the end of this block, which puts the bytes on
    // disk before the dialog is shown.
    if (c.onDisk) {
      QFile file(c.file);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("kept");
    }
    show(*fixture->entityOf(chat(c.id, true, "Team")));
    ASSERT_TRUE(record(c.id));
    EXPECT_EQ(record(c.id)->photoPath, c.file);
    QFile file(c.file);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), c.onDisk ? "kept" : "fresh");
    const auto requested = fakePage.requestedPaths();
    EXPECT_EQ(std::ranges::count(requested, picture), c.onDisk ? 0 : 1);
  }
  // entryList sorts by name by default, which fixes the order of the expected list.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot),
            (QStringList{"120363000000002@g.us.jpg", "120363000000003@g.us.jpg"}));
  EXPECT_EQ(QDir(cache.path()).entryList({"*.jpg"}, QDir::Files), QStringList{});
}

// Sets done after the showing has returned, so a showing that throws never marks it. The coroutine
// shares ownership of dialog and done, but view and records are borrowed and must outlive it.
QCoro::Task<> showAndMark(std::shared_ptr<WhatsappDialogEntity> dialog, QObject* view,
                          core::DialogRecords& records, std::shared_ptr<bool> done) {
  co_await dialog->onDialogVisible(view, records);
  *done = true;
}

// A group is disposed (a new start, a sign-out) while the page looks up its contact for the
// photo: the client may be gone when the answer comes, so nothing more is asked of it.
TEST_F(WhatsappDialogEntityPageTest, ADisposedGroupAsksNoPictureOnceItsContactArrives) {
  addGroup(kGroup, {{"title", "Team"}});
  fakePage.serve("/pictures/team.jpg", "jpeg");
  fake("setProfilePicturePath(args[0], '/pictures/team.jpg')", {kGroup});
  // Wraps the page's getContact so that it first raises contactAsked, then waits until
  // releaseContact is called, and only then does the real lookup. This holds the showing at a
  // known point for as long as the test needs.
  run(client->evaluate(
      "() => { const find = window.WWebJS.getContact; window.contactAsked = false; "
      "const held = new Promise((resolve) => { window.releaseContact = resolve; }); "
      "window.WWebJS.getContact = async (id) => { window.contactAsked = true; await held; "
      "return find(id); }; }"));
  const auto dialog = fixture->entityOf(chat(kGroup, true, "Team"));
  StoreRecords records(*fixture->stores.groups);
  auto showing = std::make_shared<bool>(false);
  // Started without run, which would wait for an end that cannot come while the contact is held
  // back.
  pending.push_back(showAndMark(dialog, &view, records, showing));
  testing::waitUntil([&] { return run(client->evaluate("() => window.contactAsked")) == true; },
                     kDeadline);

  // Disposal has to come between the contact being asked for and its release; earlier or later,
  // the test would not meet the case it is about.
  dialog->dispose();
  run(client->evaluate("() => window.releaseContact()"));
  // The showing must still come to an end after disposal, not hang.
  testing::waitUntil([&] { return *showing; }, kDeadline);
  // The page answers in order: a picture asked for by now would have been requested.
  run(client->evaluate("() => true"));
  EXPECT_EQ(std::ranges::count(fakePage.requestedPaths(), "/pictures/team.jpg"), 0);
  // The group itself was saved before the photo step, so its record stays, without a path.
  ASSERT_TRUE(record(kGroup));
  EXPECT_FALSE(record(kGroup)->photoPath);
}

// A showing that fails leaves the rest for the next one: the title fetch fails for a chat the
// page does not know yet, then the photo for an address that answers nothing. The first page,
// once in, is not listed again.
TEST_F(WhatsappDialogEntityPageTest, AFailedShowingIsRetriedAtTheNextOne) {
  const auto dialog = fixture->entityOf(chat(kGroup, true, std::nullopt));
  show(*dialog);
  EXPECT_FALSE(record(kGroup));
  EXPECT_TRUE(dialog->messagesState().messages().empty());
  EXPECT_FALSE(dialog->lastMessagePreview());

  addGroup(kGroup, {{"title", "Team"}});
  // The group, its message and a picture path now exist, but nothing is served at that path yet,
  // so this showing can get everything except the photo.
  fake("addMessage(args[0])",
       {{{"chat", kGroup}, {"id", "M1"}, {"body", "hello"}, {"author", kAnn}}});
  fake("setProfilePicturePath(args[0], '/pictures/late.jpg')", {kGroup});
  show(*dialog);
  ASSERT_TRUE(record(kGroup));
  EXPECT_EQ(record(kGroup)->name(), "Team");
  EXPECT_FALSE(record(kGroup)->photoPath);
  // The first page of messages may come in after the showing has returned, so the preview is
  // waited for.
  testing::waitUntil([&] { return dialog->lastMessagePreview() != nullptr; }, kDeadline);
  EXPECT_EQ(dialog->lastMessagePreview()->messageText(), "hello");

  // From here the photo is the one thing left to fetch, and the same dialog picks it up when shown
  // again.
  fakePage.serve("/pictures/late.jpg", "jpeg");
  show(*dialog);
  EXPECT_EQ(record(kGroup)->photoPath,
            QDir(cache.path()).filePath("group_avatars/" + QString(kGroup) + ".jpg"));
  // The page answers in order: a second load of the first page would be in by now.
  run(client->getMessages(kGroup, {}));
  EXPECT_EQ(dialog->messagesState().messages().size(), 1u);
}

}  // namespace
}  // namespace lumra::whatsapp
