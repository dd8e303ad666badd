/*
 * Checks the size text of a file attachment and what a press does: the file is copied into
 * Downloads, and the copy, not the source, goes to the URL opener. The copy tests point HOME at a
 * temporary folder, so the copies land there. Opening happens asynchronously, so the tests wait on
 * the recording opener's count before they look at the disk.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include "conversation/attachments/file_attachment.h"
#include "platform/url_opener/recording_url_opener.h"
#include "support/test_support.h"

namespace lumra::conversation {
namespace {

using testing::waitUntil;

// The limits are strict: 1024 bytes still reads as bytes, and 1048576 / 1024 gives "1024.00 KB".
// One byte more moves to the next unit, where 1025 / 1024 rounds to 1.00.
TEST(FileAttachmentTest, SizesShowTwoDecimalsOnlyAboveAKilobyteAndAMegabyte) {
  const struct {
    qint64 bytes;
    const char* text;
  } cases[] = {{0, "0 B"},
               {1024, "1024 B"},
               {1025, "1.00 KB"},
               {1048576, "1024.00 KB"},
               {1048577, "1.00 MB"}};
  for (const auto& c : cases) EXPECT_EQ(FileAttachment::fileSizeText(c.bytes), c.text) << c.bytes;
}

class FileCopyTest : public ::testing::Test {
 protected:
  // The old HOME is saved before the body replaces it; the destructor puts it back for later tests
  // in the process.
  FileCopyTest() : _home(qgetenv("HOME")) { qputenv("HOME", home.path().toUtf8()); }
  ~FileCopyTest() override { qputenv("HOME", _home); }

  QString write(const QString& folder, const QString& name, const QByteArray& bytes) {
    QDir().mkpath(source.file(folder));
    const QString path = source.file(folder + "/" + name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  // A file that cannot be opened reads as empty, so comparing it with a text fails instead of
  // crashing.
  static QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  testing::TempDir home;
  testing::TempDir source;
  platform::RecordingUrlOpener opener;

 private:
  QByteArray _home;
};

TEST_F(FileCopyTest, PressedFilesAreCopiedIntoDownloadsBesideWhatIsThereAndOnlyCopiesOpen) {
  const QString downloads = home.file("Downloads");
  FileAttachment first(opener, write("a", "report.pdf", "first"), "Shown name", 5);
  FileAttachment second(opener, write("b", "report.pdf", "second"), "report.pdf", 6);
  first.onOpenFile();
  // The first copy must be done before the second file is pressed, or either could take the plain
  // name.
  waitUntil([&] { return opener.openedUrls().size() == 1; });
  ASSERT_TRUE(QDir().mkpath(downloads));
  second.resize(second.sizeHint());
  QTest::mouseClick(&second, Qt::LeftButton);
  second.onOpenFile();
  waitUntil([&] { return opener.openedUrls().size() == 3; });
  QStringList opened;
  for (const auto& url : opener.openedUrls()) opened << url.toLocalFile();
  // The last two copies may finish in either order. Sorting puts "report (1).pdf" before
  // "report.pdf", as a space sorts before a dot.
  opened.sort();
  EXPECT_EQ(opened, (QStringList{downloads + "/report (1).pdf", downloads + "/report (2).pdf",
                                 downloads + "/report.pdf"}));
  EXPECT_EQ(read(downloads + "/report.pdf"), "first");
  EXPECT_EQ(read(downloads + "/report (1).pdf"), "second");
  EXPECT_EQ(read(downloads + "/report (2).pdf"), "second");
}

TEST_F(FileCopyTest, AMissingFileOpensNothing) {
  FileAttachment missing(opener, source.file("gone.txt"), "gone.txt", 0);
  FileAttachment present(opener, write("c", "here.txt", "x"), "here.txt", 1);
  missing.onOpenFile();
  // The file that exists gives the test an opening to wait for; the extra 50 ms then let a late,
  // wrong opening show up.
  present.onOpenFile();
  waitUntil([&] { return opener.openedUrls().size() == 1; });
  testing::pumpEvents(std::chrono::milliseconds(50));
  EXPECT_EQ(opener.openedUrls(),
            QList<QUrl>{QUrl::fromLocalFile(home.file("Downloads") + "/here.txt")});
  EXPECT_FALSE(QFile::exists(home.file("Downloads") + "/gone.txt"));
}

}  // namespace
}  // namespace lumra::conversation
