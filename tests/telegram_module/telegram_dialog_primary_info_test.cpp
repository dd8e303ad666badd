/*
 * Checks which title and avatar a Telegram dialog shows once its row becomes visible, and how the
 * avatar download queue orders and retries its work. The fixture answers full-info requests with
 * photos whose file ids map to local paths, so the path a dialog ends up with tells which source
 * won. Dialog tests seed chats and people, show the rows, then poll the avatar, because photos
 * arrive after showing has returned. The queue test needs none of that: its jobs block on one
 * shared completer, so the queue can be inspected while the first job is still held.
 */
#include "telegram/module/dialogs/telegram_dialog_primary_info.h"

#include <gtest/gtest.h>

#include <QObject>

#include "dialogs_fixture.h"
#include "telegram/module/dialogs/avatar_download_queue.h"
#include "telegram/module/participants/tg_participants_repository.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using testing::await;
using testing::waitUntil;

json chatPhoto(std::int64_t fileId) {
  return {{"@type", "chatPhotoInfo"}, {"small", {{"@type", "file"}, {"id", fileId}}}};
}

// A full info's photo whose smallest size is `fileId`.
json fullInfoPhoto(std::int64_t fileId) {
  // The larger size is listed first and gets the next file id, so code that simply took the first
  // entry would show the wrong file. For 1103 the list is 640 wide as file 1104, then 160 wide as
  // file 1103.
  auto size = [](std::int64_t id, int width) {
    return json{{"@type", "photoSize"},
                {"type", "x"},
                {"width", width},
                {"height", width},
                {"photo", {{"@type", "file"}, {"id", id}}}};
  };
  return {{"@type", "chatPhoto"}, {"sizes", {size(fileId + 1, 640), size(fileId, 160)}}};
}

// The file id is part of the name, so two equal paths mean the same Telegram file.
QString photoPath(std::int64_t fileId) {
  return QStringLiteral("/support/tg-files/client-1/photos/%1.jpg").arg(fileId);
}

// Persons of personal chats as the app's root scope finds them: through the Telegram
// participants repository.
class TelegramRecords final : public core::DialogRecords {
 public:
  // Keeps a plain reference, so the repository has to outlive this object.
  explicit TelegramRecords(TgParticipantsRepository& participants) : _participants(participants) {}
  std::shared_ptr<core::DialogPrimaryInfo> groupDialogInfo(const core::UnifiedObjectId&,
                                                           std::optional<QString> title) override {
    return std::make_shared<core::DefaultDialogPrimaryInfo>(title, true);
  }
  QCoro::Task<std::optional<qint64>> getParticipantIdForPersonalDialog(
      core::UnifiedObjectId dialogId) override {
    return _participants.getParticipantIdForPersonalDialog(std::move(dialogId));
  }
  // The fixed title differs from the names and chat titles the tests expect, so a dialog that fell
  // back to this info would be noticed.
  std::shared_ptr<core::DialogPrimaryInfo> personalDialogInfo(qint64) override {
    return std::make_shared<core::DefaultDialogPrimaryInfo>(QStringLiteral("generic"), false);
  }

 private:
  TgParticipantsRepository& _participants;
};

class TelegramDialogPrimaryInfoTest : public testing::DialogsFixture {
 protected:
  void SetUp() override {
    DialogsFixture::SetUp();
    // Each user's photo has its own id, 1000 plus the user id: user 103 gets file 1103. A photo
    // fetched for the wrong user therefore gives a different path.
    account.answerWith("getUserFullInfo", [](const json& request) -> std::optional<json> {
      const auto id = request["user_id"].get<std::int64_t>();
      return json{{"@type", "userFullInfo"}, {"photo", fullInfoPhoto(1000 + id)}};
    });
    account.answer("getBasicGroupFullInfo", {{"@type", "basicGroupFullInfo"},
                                             {"photo", fullInfoPhoto(3000)},
                                             {"members", json::array()}});
    account.answer("getSupergroupFullInfo",
                   {{"@type", "supergroupFullInfo"}, {"photo", fullInfoPhoto(4000)}});
    for (const std::int64_t id : {1103, 1104, 3000, 4000, 50, 51, 52, 53})
      files.paths[id] = photoPath(id);
    makeRepository();
    // The lambda looks up `repository` when it is called, not when it is made, and it captures the
    // fixture itself.
    participantsRepository = std::make_unique<TgParticipantsRepository>(
        [this](std::int64_t chatId) { return repository->getChat(chatId); }, sources,
        stores.participants, QStringLiteral("/support/tg-files"));
    records = std::make_unique<TelegramRecords>(*participantsRepository);
  }

  // The listed dialog of a new chat of `type`, with its Telegram photo when given.
  std::shared_ptr<core::UnifiedDialogEntity> dialogOf(std::int64_t chatId, json type,
                                                      std::optional<std::int64_t> photo = {}) {
    // `addChat` hands back a reference to the chat's record, so the photo goes in before the
    // listing is delivered and is no later change.
    auto& chat = addChat(chatId, "Chat " + std::to_string(chatId), std::move(type),
                         textMessage(chatId, 1, 100));
    if (photo) chat["photo"] = chatPhoto(*photo);
    account.deliverAll(listed(chatId));
    return listedDialog(chatId);
  }
  // Shows the dialog's row, as the chat list does.
  void show(const std::shared_ptr<core::UnifiedDialogEntity>& dialog) {
    // The row exists only until the await ends. Avatars that the tests wait for afterwards must
    // therefore reach the dialog without a living row.
    QObject row;
    await(dialog->onDialogVisible(&row, *records));
  }
  // Reads `primaryInfo()` afresh on every call, because showing a dialog can replace that object.
  // Null means no avatar, which lets the same helper wait for a photo to go away.
  static std::optional<QString> avatarOf(const std::shared_ptr<core::UnifiedDialogEntity>& dialog) {
    const auto avatar = dialog->primaryInfo()->avatar();
    return avatar ? std::optional(avatar->imageProvider) : std::nullopt;
  }
  // A person the app already knows for the Telegram user.
  void knownPerson(std::int64_t userId, QString name, std::optional<QString> photo = {}) {
    // This local hides the fixture's `account` inside the method.
    const core::TelegramObjectId account(userId);
    // Ids follow the number of stored accounts, so the first person in an empty store gets 1. Use
    // it once per user: `emplace` leaves an existing entry as it was, while the notifier would
    // still be given a new id.
    const qint64 id = static_cast<qint64>(stores.participants.accounts.size()) + 1;
    stores.participants.accounts.emplace(account, id);
    stores.participants.notifier.addById(id, {.id = id,
                                              .messengerParticipantIds = {account},
                                              .displayName = std::move(name),
                                              .bio = "b",
                                              .photoLocalUrl = std::move(photo)});
  }
  // Call it after `show`: a group dialog that was not shown has no record of its own yet.
  features::GroupEntity groupRecord(std::int64_t chatId) {
    return await(stores.groups->getGroup(core::TelegramObjectId(chatId), "unused"));
  }
  // A null `photo` is how TDLib reports that the chat's photo was removed.
  void deliverPhoto(std::int64_t chatId, json photo) {
    deliverToChat({{"@type", "updateChatPhoto"}, {"chat_id", chatId}, {"photo", std::move(photo)}});
  }

  // Declared before `records`, which refers to it, so it is destroyed after it.
  std::unique_ptr<TgParticipantsRepository> participantsRepository;
  std::unique_ptr<TelegramRecords> records;
};

json privateType(std::int64_t userId) {
  return {{"@type", "chatTypePrivate"}, {"user_id", userId}};
}
json secretType(std::int64_t userId) {
  return {{"@type", "chatTypeSecret"}, {"secret_chat_id", 1}, {"user_id", userId}};
}
// Shares id 9 with the supergroup type below. That does no harm, as the prepared full-info answers
// are picked by request name and not by this id.
json basicGroupType() {
  return {{"@type", "chatTypeBasicGroup"}, {"basic_group_id", 9}};
}
json supergroupType(bool channel = false) {
  return {{"@type", "chatTypeSupergroup"}, {"supergroup_id", 9}, {"is_channel", channel}};
}

TEST_F(TelegramDialogPrimaryInfoTest, AnAppPhotoBeatsTheTelegramPhotoWhichShowsOnceDownloaded) {
  knownPerson(101, "Ann", QStringLiteral("/home/me/ann.jpg"));
  const auto withAppPhoto = dialogOf(101, privateType(101), 50);
  const auto withoutAppPhoto = dialogOf(102, privateType(102), 51);
  show(withAppPhoto);
  show(withoutAppPhoto);
  EXPECT_TRUE(
      std::dynamic_pointer_cast<TelegramPersonalDialogPrimaryInfo>(withAppPhoto->primaryInfo()));
  EXPECT_EQ(withAppPhoto->primaryInfo()->title(), "Ann");
  // User 102 was not seeded as a known person, and the name shown is the user's, not the chat
  // title "Chat 102".
  EXPECT_EQ(withoutAppPhoto->primaryInfo()->title(), "User102");
  // Downloads go in order: once the second is in, the first was too.
  waitUntil([&] { return avatarOf(withoutAppPhoto) == photoPath(51); });
  EXPECT_EQ(avatarOf(withAppPhoto), "/home/me/ann.jpg");
}

// A title change must reach the existing info object, and it counts only while the person has no
// name. Chat 111 has an empty name and goes from "Chat 111" to "Renamed"; chat 112 belongs to Kim
// and stays "Kim".
TEST_F(TelegramDialogPrimaryInfoTest, APersonWithoutANameShowsTheChatTitleAndItsChanges) {
  struct Case {
    QString name;
    QString before;
    QString after;
  };
  const Case cases[] = {{"", "Chat 111", "Renamed"}, {"Kim", "Kim", "Kim"}};
  // Raised before use, so the first case gets 111, the number its table row spells out.
  std::int64_t chatId = 110;
  for (const auto& c : cases) {
    ++chatId;
    knownPerson(chatId, c.name);
    const auto dialog = dialogOf(chatId, privateType(chatId));
    show(dialog);
    const auto info = dialog->primaryInfo();
    EXPECT_EQ(info->title(), c.name.isEmpty() ? QString("Chat %1").arg(chatId) : c.before);
    int heard = 0;
    auto probe = dialog->addListener([&] { ++heard; });
    deliverToChat({{"@type", "updateChatTitle"}, {"chat_id", chatId}, {"title", "Renamed"}});
    EXPECT_EQ(dialog->primaryInfo(), info);
    EXPECT_EQ(info->title(), c.after);
    // Listeners are told even in Kim's case, where the visible title stays the same. Only a lower
    // bound is checked, so extra notifications are fine.
    EXPECT_GE(heard, 1);
  }
}

TEST_F(TelegramDialogPrimaryInfoTest, AChatWithoutAPhotoShowsItsOtherSidesFullInfoPhoto) {
  struct Case {
    const char* name;
    json type;
    std::int64_t file;
  };
  const Case cases[] = {
      {"private", privateType(103), 1103},
      {"secret", secretType(104), 1104},
      {"basic group", basicGroupType(), 3000},
      {"supergroup", supergroupType(), 4000},
  };
  // The chat ids run from -201 down and match no user id, so the private and secret cases pass
  // only if the user is taken from the chat type.
  std::int64_t chatId = -200;
  for (const auto& c : cases) {
    const auto dialog = dialogOf(--chatId, c.type);
    show(dialog);
    waitUntil([&] { return avatarOf(dialog) == photoPath(c.file); });
    SUCCEED() << c.name;
  }
  std::vector<std::int64_t> askedUsers;
  for (const auto& request : sentOf("getUserFullInfo")) askedUsers.push_back(request["user_id"]);
  EXPECT_NE(std::ranges::find(askedUsers, 104), askedUsers.end()) << "the secret chat's user";
}

TEST_F(TelegramDialogPrimaryInfoTest, RemovingAGroupsTelegramPhotoKeepsTheAppsPhoto) {
  const auto withAppPhoto = dialogOf(-301, basicGroupType(), 52);
  const auto withoutAppPhoto = dialogOf(-302, supergroupType(true), 53);
  show(withAppPhoto);
  show(withoutAppPhoto);
  // Has to follow `show`, which creates the group's record; the update below needs its id and
  // name.
  const auto record = groupRecord(-301);
  await(stores.groups->updateGroup(record.id,
                                   {.name = record.name(), .photoPath = "/home/me/club.png"}));
  // Chat -301 was shown first, so its file 52 had its turn before file 53 arrived. Only then does
  // the next check prove that the app's photo was not replaced.
  waitUntil([&] { return avatarOf(withoutAppPhoto) == photoPath(53); });
  EXPECT_EQ(avatarOf(withAppPhoto), "/home/me/club.png");
  EXPECT_EQ(withoutAppPhoto->primaryInfo()->title(), "Chat -302");

  deliverPhoto(-301, nullptr);
  deliverPhoto(-302, nullptr);
  // The removal for -301 was delivered earlier, so waiting for -302 means both have been handled
  // before the app's photo is checked again.
  waitUntil([&] { return !avatarOf(withoutAppPhoto); });
  EXPECT_EQ(avatarOf(withAppPhoto), "/home/me/club.png");

  // A new Telegram photo shows again.
  deliverPhoto(-302, chatPhoto(51));
  waitUntil([&] { return avatarOf(withoutAppPhoto) == photoPath(51); });
}

TEST_F(TelegramDialogPrimaryInfoTest, UnshownAndUnmountedDialogsKeepTheirDefaultInfo) {
  const auto neverShown = dialogOf(-401, basicGroupType(), 50);
  const auto unmounted = dialogOf(402, privateType(402), 51);
  // Counted after both chats are listed, so requests caused by the listing itself are left out.
  const std::size_t requestsBefore = account.sent().size();
  // The null pointer plays a row that is already gone when loading begins.
  await(unmounted->loadAdditionalData(QPointer<QObject>(), *records));
  // Gives queued work a chance to run; without it a late change or request could slip past the
  // checks.
  testing::pumpEvents();
  for (const auto& dialog : {neverShown, unmounted}) {
    EXPECT_TRUE(std::dynamic_pointer_cast<core::DefaultDialogPrimaryInfo>(dialog->primaryInfo()));
    EXPECT_FALSE(dialog->primaryInfo()->avatar());
  }
  EXPECT_EQ(neverShown->primaryInfo()->title(), "Chat -401");
  EXPECT_EQ(account.sent().size(), requestsBefore) << "nothing was asked of Telegram";
  EXPECT_FALSE(stores.groups->groups().value(core::TelegramObjectId(-401)));
}

TEST_F(TelegramDialogPrimaryInfoTest, AGroupKeepsItsCustomNameAndPhotoAfterATitleChange) {
  const auto renamed = dialogOf(-501, basicGroupType(), 52);
  const auto plain = dialogOf(-502, basicGroupType());
  show(renamed);
  show(plain);
  const auto record = groupRecord(-501);
  await(
      stores.groups->updateGroup(record.id, {.name = "Hikers", .photoPath = "/home/me/hike.png"}));
  const auto info = renamed->primaryInfo();
  for (const std::int64_t chatId : {-501, -502})
    deliverToChat({{"@type", "updateChatTitle"}, {"chat_id", chatId}, {"title", "New title"}});
  // Waits until the new title has reached the record as its native name. Checking earlier could
  // pass merely because the update had not been handled yet.
  waitUntil([&] { return groupRecord(-501).nativeName == "New title"; });
  EXPECT_EQ(renamed->primaryInfo(), info);
  EXPECT_EQ(info->title(), "Hikers");
  EXPECT_EQ(avatarOf(renamed), "/home/me/hike.png");
  waitUntil([&] { return plain->primaryInfo()->title() == "New title"; });
}

// Feeds the queue with scripted jobs and records which attempts overlap, in what order they get
// through and what each caller receives.
class AvatarDownloadQueueTest : public ::testing::Test {
 protected:
  // A download that waits for `release` and fails `failures` times first.
  QCoro::Task<QString> job(QString name, int* failures) {
    running.push_back(name);
    maxRunning = std::max<int>(maxRunning, static_cast<int>(running.size()));
    auto waiting = release.wait();
    co_await waiting;
    // Erases by value, so jobs that may overlap need different names.
    std::erase(running, name);
    // Noted once the wait is over and before the failure check, so every attempt that gets past
    // the wait is listed, failed ones included.
    started.push_back(name);
    if (*failures > 0) {
      --*failures;
      throw TdlibCoreException("File not available", "FilesProvider", 400);
    }
    co_return "/files/" + name;
  }

  // Fills the slot only when the download has ended, so `results` must be sized before the first
  // call.
  QCoro::Task<> collect(QCoro::Task<std::optional<QString>> download, std::size_t index) {
    results[index] = co_await std::move(download);
  }

  AvatarDownloadQueue queue;
  // Shared by all jobs. One `complete()` frees the waiting job and lets later ones pass straight
  // through.
  core::Completer<> release;
  // The outer optional tells whether the download has ended, the inner one whether it gave a path.
  // A download that was given up is a set outer value holding null.
  std::vector<std::optional<std::optional<QString>>> results;
  std::vector<QString> running;
  std::vector<QString> started;
  int maxRunning = 0;
};

// A job gets three attempts at most. "b" fails twice and succeeds on the third; "c" fails three
// times and yields null, and "d" still runs after it.
TEST_F(AvatarDownloadQueueTest, RunsOneDownloadAtATimeInOrderAndRetriesTwice) {
  struct Case {
    QString name;
    int failures;
    std::optional<QString> result;
  };
  std::vector<Case> cases = {
      {"a", 0, "/files/a"}, {"b", 2, "/files/b"}, {"c", 3, std::nullopt}, {"d", 0, "/files/d"}};
  // Filled completely before the loop below takes pointers to its elements, since growing the
  // vector later would leave them dangling.
  std::vector<int> failures;
  for (const auto& c : cases) failures.push_back(c.failures);
  results.resize(cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i)
    collect(queue.download([this, name = cases[i].name, f = &failures[i]] { return job(name, f); }),
            i);
  // All four are queued by now, yet only the first has begun, because it is still held by
  // `release`.
  EXPECT_EQ(running, std::vector<QString>{"a"});
  release.complete();
  waitUntil(
      [&] { return std::ranges::all_of(results, [](const auto& r) { return r.has_value(); }); });
  EXPECT_EQ(maxRunning, 1);
  EXPECT_EQ(started, (std::vector<QString>{"a", "b", "b", "b", "c", "c", "c", "d"}));
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(*results[i], cases[i].result) << i;
}

}  // namespace
}  // namespace lumra::telegram
