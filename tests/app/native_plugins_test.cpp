#include "app/native_plugins.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>

#include "support/test_support.h"

namespace lumra::app {
namespace {

// The app's plug-ins over this machine's stand-ins, with the Messages folder at `folder`.
class NativePluginsTest : public ::testing::Test {
 protected:
  void start(const QString& folder) {
    qputenv("LUMRA_MESSAGES_FOLDER", folder.toUtf8());
    plugins = std::make_unique<NativePlugins>(channels);
    qunsetenv("LUMRA_MESSAGES_FOLDER");
  }
  std::shared_ptr<std::optional<core::MethodReply>> requestAccess() {
    auto reply = std::make_shared<std::optional<core::MethodReply>>();
    channels.send("trivane", {"requestAccess", nullptr},
                  core::MethodResult([reply](core::MethodReply r) { *reply = std::move(r); }));
    return reply;
  }

  lumra::testing::TempDir dir;
  core::ChannelMessenger channels;
  std::unique_ptr<NativePlugins> plugins;
};

// The app loads the built plug-in at start and it serves "trivane" on the app's channels.
TEST_F(NativePluginsTest, TheAppServesTheMessagesPluginOnItsChannels) {
  start(dir.file("No Messages here"));
  auto reply = requestAccess();
  lumra::testing::waitUntil([&] { return reply->has_value(); });
  const auto* failure = std::get_if<core::MethodFailure>(&**reply);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, "PATH_ERROR");
  EXPECT_EQ(failure->details, dir.file("No Messages here").toStdString());
}

TEST_F(NativePluginsTest, AccessIsAskedInAFolderPanelThatAnswersWhenClosed) {
  QDir().mkpath(dir.file("Messages"));
  start(dir.file("Messages"));
  auto reply = requestAccess();
  QDialog* panel = nullptr;
  lumra::testing::waitUntil([&] {
    for (auto* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(widget);
      if (dialog && dialog->isVisible() && dialog->windowTitle() == "Grant Access to Messages")
        panel = dialog;
    }
    return panel != nullptr;
  });
  EXPECT_EQ(panel->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly)->text(), "Select your Messages folder to grant access");
  auto* files = panel->findChild<QFileDialog*>();
  ASSERT_TRUE(files);
  EXPECT_EQ(files->labelText(QFileDialog::Accept), "Grant Access");
  EXPECT_EQ(QDir(files->directory()).absolutePath(), dir.file("Messages"));
  EXPECT_FALSE(reply->has_value());

  files->reject();
  lumra::testing::waitUntil([&] { return reply->has_value(); });
  const auto* answer = std::get_if<core::MethodSuccess>(&**reply);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->value.is_null());
}

}  // namespace
}  // namespace lumra::app
