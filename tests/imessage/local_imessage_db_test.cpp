/*
 * Exercises the application's own SQLite store, which keeps the last done time of a chat and the
 * messages still being sent. Each test opens a client on a file in a fresh temporary folder and
 * awaits init() before it hands the client to a data source. Results are read back through the
 * same data sources, once after closing and reopening the file.
 */
#include <gtest/gtest.h>

#include "core/db/db_error.h"
#include "core/ids/unified_object_id_mapper.h"
#include "imessage/localdb/local_chats_ds.h"
#include "imessage/localdb/temporary_messages_ds.h"
#include "support/test_support.h"

namespace lumra::imessage {
namespace {

using testing::await;

class LocalImessageDbTest : public ::testing::Test {
 protected:
  void SetUp() override { core::UnifiedObjectIdMapper::registerKind<core::TemporaryObjectId>(); }

  testing::TempDir dir;
  // Initialized from dir, so it must stay declared after it.
  std::string path = dir.file("imessage_local.db").toStdString();
};

TEST_F(LocalImessageDbTest, DoneTimesKeepMillisecondsAndSurviveReopening) {
  const auto noon = QDateTime(QDate(2024, 5, 1), QTime(12, 0, 0, 999), Qt::UTC);
  // The apostrophe would end a string literal if the guid were pasted into SQL. The later lookup
  // of the part before it must find nothing.
  const QString guid = "iMessage;-;o'brien@example.com";
  {
    LocalImessageDbClient client(path);
    await(client.init());
    LocalChatsDS chats(client);
    EXPECT_EQ(await(chats.getLocalChatByChatId(guid)), std::nullopt);
    // Two updates for one guid: the second replaces the first, so noon is read back and not the
    // minute before.
    await(chats.updateLocalChat({guid, noon.addSecs(-60)}));
    await(chats.updateLocalChat({guid, noon}));
    auto stored = await(chats.getLocalChatByChatId(guid));
    ASSERT_TRUE(stored);
    // Compared in milliseconds since the epoch, which keeps the .999 in play and does not depend
    // on the time zone. The value was stored from UTC and comes back as local time.
    EXPECT_EQ(stored->lastDoneMessageDate.toMSecsSinceEpoch(), noon.toMSecsSinceEpoch());
    EXPECT_EQ(stored->lastDoneMessageDate.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(await(chats.getLocalChatByChatId("iMessage;-;o")), std::nullopt);
  }
  LocalImessageDbClient reopened(path);
  await(reopened.init());
  // QDateTime equality compares moments, so a local time equals the UTC one it was made from.
  EXPECT_EQ(await(LocalChatsDS(reopened).getLocalChatByChatId(guid))->lastDoneMessageDate, noon);
}

TEST_F(LocalImessageDbTest, TemporaryMessagesLifecycle) {
  LocalImessageDbClient client(path);
  await(client.init());
  TemporaryMessagesDS messages(client);
  const auto sentAt = QDateTime::fromMSecsSinceEpoch(1'714'564'800'123);
  const TemporaryMessageModel plain{.temporaryMessageId = core::TemporaryObjectId::generate(),
                                    .chatGuid = "iMessage;-;+1555",
                                    .messageText = "On my way",
                                    .date = sentAt};
  auto reply = plain;
  reply.temporaryMessageId = core::TemporaryObjectId::generate();
  reply.replyMessageGuid = "ORIGINAL";
  await(messages.addTemporaryMessage(plain));
  await(messages.addTemporaryMessage(reply));
  // The id is already taken, so the insert fails, and the two stored rows stay as they were.
  EXPECT_THROW(await(messages.addTemporaryMessage(plain)), core::db::DbError);

  // Takes no status: the call itself marks the message as failed, as the comparison below expects.
  await(messages.updateTemporaryMessageStatus(reply.temporaryMessageId));
  await(messages.deleteTemporaryMessage(core::TemporaryObjectId::generate()));  // not stored
  auto stored = await(messages.getTemporaryMessagesByChatGuid("iMessage;-;+1555"));
  ASSERT_EQ(stored.size(), 2u);
  // Both messages carry the same date, and they come back in the order they were added.
  EXPECT_EQ(stored[0], plain);
  reply.status = TemporaryMessageStatus::failed;
  EXPECT_EQ(stored[1], reply);

  await(messages.deleteTemporaryMessage(plain.temporaryMessageId));
  EXPECT_EQ(await(messages.getTemporaryMessagesByChatGuid("iMessage;-;+1555")).size(), 1u);
  // The whole guid is matched, so the same address under another service has no messages.
  EXPECT_TRUE(await(messages.getTemporaryMessagesByChatGuid("SMS;-;+1555")).empty());
}

TEST_F(LocalImessageDbTest, ARowItDidNotWriteFailsTheList) {
  LocalImessageDbClient client(path);
  await(client.init());
  // Writes past the data source, straight on the client's worker, to store a row that it could not
  // have produced. Reading then throws for the whole list instead of leaving the row out.
  auto insert = client.worker().runQuery("insert", [](core::db::Connection& db) {
    db.execute("INSERT INTO temporary_messages VALUES ('temporary-x', 'c', 't', 1, 7, '')");
  });
  await(std::move(insert));
  EXPECT_THROW(await(TemporaryMessagesDS(client).getTemporaryMessagesByChatGuid("c")),
               core::FormatError);
}

}  // namespace
}  // namespace lumra::imessage
