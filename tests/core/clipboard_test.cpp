/*
 * Runs the clipboard repository with its polling worker, first on Qt's real clipboard and then on
 * a scripted pasteboard that can fail on demand. The worker's findings arrive through the event
 * loop, so the tests change the pasteboard and pump events until the repository's latest content
 * has followed.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <atomic>

#include "core/clipboard/clipboard_repository.h"
#include "platform/qt_clipboard_pasteboard.h"
#include "support/scripted_pasteboard.h"
#include "support/test_support.h"

namespace lumra::core {
namespace {

using testing::ScriptedPasteboard;

using namespace std::chrono_literals;

// Yields null both when there is no content and when it is of another kind, so a wait can poll it
// until the wanted kind arrives.
template <typename T>
const T* latestAs(const ClipboardRepository& repository) {
  return dynamic_cast<const T*>(repository.latest().get());
}

TEST(ClipboardTest, ReportsFilesBeforeAnImageThenTheImageThenNothing) {
  QClipboard& clipboard = *QGuiApplication::clipboard();
  clipboard.clear();
  platform::QtClipboardPasteboard pasteboard(clipboard);
  ClipboardRepository repository(pasteboard);
  repository.initWorker();
  EXPECT_FALSE(repository.latest());  // a paste before the first response attaches nothing

  testing::TempDir dir;
  const QStringList files{dir.file("a.pdf"), dir.file("b c.txt")};
  for (const auto& path : files) QFile(path).open(QIODevice::WriteOnly);
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(Qt::red);
  // The clipboard takes ownership of the mime data, so it is not deleted here.
  auto* both = new QMimeData;
  both->setUrls({QUrl::fromLocalFile(files[0]), QUrl::fromLocalFile(files[1])});
  both->setImageData(image);
  clipboard.setMimeData(both);
  testing::waitUntil([&] { return latestAs<ClipboardFilesData>(repository) != nullptr; });
  EXPECT_EQ(latestAs<ClipboardFilesData>(repository)->files, files);

  auto* imageOnly = new QMimeData;
  imageOnly->setImageData(image);
  clipboard.setMimeData(imageOnly);
  testing::waitUntil([&] { return latestAs<ClipboardImageData>(repository) != nullptr; });
  EXPECT_EQ(QImage::fromData(latestAs<ClipboardImageData>(repository)->bytes).size(), image.size());

  clipboard.setText("just text");
  testing::waitUntil([&] { return !repository.latest(); }, 2s);

  repository.dispose();
  EXPECT_FALSE(repository.workerRunning());
}

TEST(ClipboardTest, AFailingPasteboardKeepsTheLatestContent) {
  ScriptedPasteboard pasteboard;
  pasteboard.set({}, QByteArray("png"));
  ClipboardRepository repository(pasteboard);
  repository.initWorker();
  testing::waitUntil([&] { return latestAs<ClipboardImageData>(repository) != nullptr; });

  // The scripted files differ from the image held so far, so a worker that used a failed read
  // would show up as changed content.
  pasteboard.set({"/tmp/x"}, std::nullopt, /*failing=*/true);
  // Three poll intervals give the worker time to meet the failure; checking at once would prove
  // nothing.
  testing::pumpEvents(3 * ClipboardWorker::kPollInterval);
  ASSERT_NE(latestAs<ClipboardImageData>(repository), nullptr);
  EXPECT_EQ(latestAs<ClipboardImageData>(repository)->bytes, "png");

  pasteboard.set({"/tmp/x"}, std::nullopt);
  testing::waitUntil([&] { return latestAs<ClipboardFilesData>(repository) != nullptr; });
}

TEST(ClipboardTest, DisposeBeforeTheWorkerReportedEndsItCleanly) {
  ScriptedPasteboard pasteboard;
  ClipboardRepository repository(pasteboard);
  repository.initWorker();
  repository.dispose();  // the ready report is still queued
  EXPECT_FALSE(repository.workerRunning());
  // Delivers what was queued before the dispose, which must not bring content into the disposed
  // repository.
  testing::pumpEvents();
  EXPECT_FALSE(repository.latest());
}

}  // namespace
}  // namespace lumra::core
