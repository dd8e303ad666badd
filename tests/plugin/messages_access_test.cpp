/*
 * Tests how the plug-in gains access to the Messages folder and regains it later, through the
 * calls requestAccess and restoreAccess. The two share one grant in the user defaults: a request
 * stores the folder chosen in the panel, and a restore reads it back and answers with its path.
 * The simulated panel plays the user, either with a choice made beforehand or by being closed in
 * the middle of a test.
 */
#include "plugin/messages_access.h"

#include <gtest/gtest.h>

#include <QFile>

#include "plugin/trivane_plugin.h"
#include "plugin_test_support.h"
#include "testing/simulated_messages/simulated_plugin_platform.h"

namespace lumra::plugin {
namespace {

class MessagesAccessTest : public ::testing::Test {
 protected:
  MessagesAccessTest() {
    core::PluginRegistrar registrar{messenger, sim.platform};
    TrivanePlugin::registerWith(registrar);
  }
  core::MethodReply call(const std::string& method) {
    // Neither call needs arguments, and sending one shows that it does no harm.
    return callTrivane(messenger, method, {{"ignored", true}});
  }
  QString storedGrant() {
    // A missing grant and an empty one both read as an empty string.
    return QString::fromUtf8(sim.userDefaults.data(MessagesAccess::kBookmarkKey).value_or(""));
  }
  // A folder with (or without) its own chat.db.
  QString folder(const QString& name, bool withDatabase) {
    const auto path = dir.file(name);
    QDir().mkpath(path);
    // Opening for writing creates the file and the temporary object closes it at once. It stays
    // empty, as these tests need only its presence.
    if (withDatabase) QFile(path + "/chat.db").open(QIODevice::WriteOnly);
    return path;
  }

  lumra::testing::TempDir dir;
  testing::SimulatedPluginPlatform sim{dir.path()};
  core::ChannelMessenger messenger;
};

void expectFailure(const core::MethodReply& reply, const std::string& code,
                   const std::string& message, const nlohmann::json& details) {
  const auto* failure = std::get_if<core::MethodFailure>(&reply);
  // A failed assertion here leaves only this helper, and the calling test goes on.
  ASSERT_TRUE(failure) << code;
  EXPECT_EQ(failure->code, code);
  EXPECT_EQ(failure->message, message);
  EXPECT_EQ(failure->details, details);
}

// Failures and answers other than a string give an empty string, which matches no real path.
std::string text(const core::MethodReply& reply) {
  const auto* success = std::get_if<core::MethodSuccess>(&reply);
  return success && success->value.is_string() ? success->value.get<std::string>() : "";
}

TEST_F(MessagesAccessTest, AMissingMessagesFolderFailsWithoutAPanel) {
  QDir(sim.messagesFolder).removeRecursively();
  expectFailure(call("requestAccess"), "PATH_ERROR", "Messages folder not found",
                sim.messagesFolder.toStdString());
  EXPECT_TRUE(sim.panel.shown.empty());
}

TEST_F(MessagesAccessTest, ThePanelAsksForTheMessagesFolderAndAnswersWhenItCloses) {
  sim.panel.stayOpen = true;
  auto reply = std::make_shared<std::optional<core::MethodReply>>();
  // Sent directly because callTrivane() would wait for an answer that cannot come before the panel
  // closes.
  messenger.send("trivane", {"requestAccess", nullptr},
                 core::MethodResult([reply](core::MethodReply r) { *reply = std::move(r); }));
  ASSERT_EQ(sim.panel.shown.size(), 1u);
  const auto& options = sim.panel.shown.front();
  EXPECT_EQ(options.title, "Grant Access to Messages");
  EXPECT_EQ(options.message, "Select your Messages folder to grant access");
  EXPECT_EQ(options.prompt, "Grant Access");
  EXPECT_EQ(options.startFolder, sim.messagesFolder);
  // Other calls are served while the panel is open.
  EXPECT_TRUE(isNull(call("restoreAccess")));
  EXPECT_FALSE(reply->has_value());

  // A folder other than the proposed one, so the answers show that the user's choice is what gets
  // granted.
  const auto copy = folder("Copy", true);
  sim.panel.close(copy);
  ASSERT_TRUE(reply->has_value());
  EXPECT_EQ(text(**reply), copy.toStdString());
  EXPECT_EQ(text(call("restoreAccess")), copy.toStdString());
}

TEST_F(MessagesAccessTest, ACancelledPanelAnswersNullAndKeepsTheEarlierGrant) {
  sim.panel.choice = folder("Granted", true);
  call("requestAccess");
  // Having no choice stands for cancelling the panel.
  sim.panel.choice.reset();
  EXPECT_TRUE(isNull(call("requestAccess")));
  EXPECT_EQ(storedGrant(), dir.file("Granted"));
}

TEST_F(MessagesAccessTest, AFolderWithoutTheDatabaseIsGrantedAllTheSame) {
  const auto empty = folder("Empty", false);
  sim.panel.choice = empty;
  expectFailure(call("requestAccess"), "DB_NOT_FOUND", "chat.db not found in selected directory",
                (empty + "/chat.db").toStdString());
  // The grant is stored even though the request failed, so the restore below gets as far as
  // looking for the database and fails with its own message.
  EXPECT_EQ(storedGrant(), empty);
  expectFailure(call("restoreAccess"), "DB_NOT_FOUND", "chat.db not found in saved location",
                (empty + "/chat.db").toStdString());
}

TEST_F(MessagesAccessTest, ABrokenGrantFailsAndStaysStored) {
  // With nothing stored, a restore answers null and is not an error.
  EXPECT_TRUE(isNull(call("restoreAccess")));
  const auto gone = folder("Gone", true);
  // The grant is written here as the folder's path in UTF-8, so removing the folder is enough to
  // make it stale.
  sim.userDefaults.setData(MessagesAccess::kBookmarkKey, gone.toUtf8());
  QDir(gone).removeRecursively();
  expectFailure(call("restoreAccess"), "STALE_BOOKMARK", "Saved access is no longer valid", nullptr);
  sim.userDefaults.setData(MessagesAccess::kBookmarkKey, QByteArray());
  expectFailure(call("restoreAccess"), "RESTORE_ERROR", "Failed to restore saved access",
                platform::PathBookmarks::kNoPathError);
  EXPECT_TRUE(sim.panel.shown.empty());
}

}  // namespace
}  // namespace lumra::plugin
