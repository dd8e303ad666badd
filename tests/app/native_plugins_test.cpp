/*
 * Loads the app's native plug-ins on a fresh channel messenger and talks to the Messages plug-in
 * as the app would, by method calls on "trivane". The fixture's start() points the plug-ins at a
 * folder inside a temporary directory, a call is sent, and the event loop runs until its reply
 * arrives. The tests cover a missing folder, the access panel closed without a choice, and a
 * compose that must start no program; for the last, standard output is captured to see that the
 * attempt was made.
 */
#include "app/native_plugins.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <cstdio>

#include "support/test_support.h"

namespace lumra::app {
namespace {

// The app's plug-ins over this machine's stand-ins, with the Messages folder at `folder`.
class NativePluginsTest : public ::testing::Test {
 protected:
  // The variable is set just while the plug-ins are built, so the folder of one test does not leak
  // into the next. Call it before sending anything on the channels.
  void start(const QString& folder) {
    qputenv("LUMRA_MESSAGES_FOLDER", folder.toUtf8());
    plugins = std::make_unique<NativePlugins>(channels);
    qunsetenv("LUMRA_MESSAGES_FOLDER");
  }
  // The result is empty until the plug-in answers. The callback shares ownership of it, so a reply
  // that comes after the caller has let go still has somewhere to write.
  std::shared_ptr<std::optional<core::MethodReply>> requestAccess() {
    auto reply = std::make_shared<std::optional<core::MethodReply>>();
    channels.send("trivane", {"requestAccess", nullptr},
                  core::MethodResult([reply](core::MethodReply r) { *reply = std::move(r); }));
    return reply;
  }

  lumra::testing::TempDir dir;
  core::ChannelMessenger channels;
  // Declared last and so destroyed first, while the channels it was built on still exist.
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
  // The folder has to exist here: a missing one is answered with PATH_ERROR and no grant.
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
  // Direct children only, as the file dialog inside the panel has labels of its own.
  EXPECT_EQ(panel->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly)->text(),
            "Select your Messages folder to grant access");
  auto* files = panel->findChild<QFileDialog*>();
  ASSERT_TRUE(files);
  EXPECT_EQ(files->labelText(QFileDialog::Accept), "Grant Access");
  EXPECT_EQ(QDir(files->directory()).absolutePath(), dir.file("Messages"));
  EXPECT_FALSE(reply->has_value());

  // Closing without a choice counts as a success with a null value, not as a failure.
  files->reject();
  lumra::testing::waitUntil([&] { return reply->has_value(); });
  const auto* answer = std::get_if<core::MethodSuccess>(&**reply);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->value.is_null());
}

// What the process prints to its standard output while it lives, into `path`.
class StandardOutputCapture {
 public:
  // Flushes first, so that text buffered earlier goes to the old output and not into the file.
  explicit StandardOutputCapture(const QString& path) : _path(path) {
    std::fflush(stdout);
    _saved = dup(STDOUT_FILENO);
    const int file = open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, STDOUT_FILENO);
    close(file);
  }
  // Flushes while the file is still in place, then puts the saved output back.
  ~StandardOutputCapture() {
    std::fflush(stdout);
    dup2(_saved, STDOUT_FILENO);
    close(_saved);
  }
  QString text() const {
    std::fflush(stdout);
    QFile file(_path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

 private:
  QString _path;
  int _saved = -1;
};

// No Messages app takes the compose link here, and the fallback "/usr/bin/open" would give it,
// recipients and text included, to the desktop's URL handler: the plug-in starts no program.
TEST_F(NativePluginsTest, AComposeOnLinuxReachesNoProgram) {
  const QString received = dir.file("browser-received");
  const QString browser = dir.file("browser");
  {
    // The block closes the script, so its text is written out before anything could run it.
    QFile script(browser);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(("#!/bin/sh\necho \"$@\" > '" + received + "'\n").toUtf8());
  }
  QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("BROWSER", browser.toUtf8());
  start(dir.file("Messages"));

  StandardOutputCapture output(dir.file("stdout"));
  auto reply = std::make_shared<std::optional<core::MethodReply>>();
  channels.send("trivane",
                {"composeChat", {{"buddies", {"+15551230000"}}, {"message", "see you at 8"}}},
                core::MethodResult([reply](core::MethodReply r) { *reply = std::move(r); }));
  lumra::testing::waitUntil([&] { return reply->has_value(); });
  qunsetenv("BROWSER");
  // This line shows that the open command was tried and failed; without it, the missing file below
  // could just mean that nothing had happened yet.
  lumra::testing::waitUntil(
      [&] { return output.text().contains("❌ Failed to run open command: "); });
  // No Messages app runs here either: the compose tells that nothing went out.
  const auto* failure = std::get_if<core::MethodFailure>(&**reply);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, "MESSAGES_NOT_RUNNING");
  EXPECT_FALSE(QFile::exists(received));
}

}  // namespace
}  // namespace lumra::app
