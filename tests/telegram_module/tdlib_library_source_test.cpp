/*
 * Copies a packaged library into a support folder and checks that the copy gets its final name
 * only when its SHA-256 digest matches the settings. The first test uses a small made-up file,
 * once with the right digest and once with a wrong one. The second uses the digest and the
 * packaged library of the build itself, so it fails when those two drift apart.
 */
#include "telegram/module/tdlib_library_source.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "support/test_support.h"
#include "telegram/engine/tdlib_core_exception.h"

namespace lumra::telegram {
namespace {

using testing::await;

QByteArray sha256(const QByteArray& bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

class PackagedTdlibTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile package(folder.file("package/libtdjson.so"));
    // Opening a file for writing does not create its folder, so the folder has to exist first.
    QDir().mkpath(folder.file("package"));
    ASSERT_TRUE(package.open(QIODevice::WriteOnly));
    package.write(kLibrary);
  }
  DylibSettings settings(const QByteArray& digest) {
    DylibSettings settings;
    settings.supportFolder = folder.file("support");
    settings.sha256Intel = digest;
    return settings;
  }
  static inline const QByteArray kLibrary = "not really a library";
  testing::TempDir folder;
};

TEST_F(PackagedTdlibTest, TheCopyTakesTheLibrarysNameOnlyWhenItsDigestMatches) {
  std::vector<double> progress;
  PackagedTdlib matching(folder.file("package/libtdjson.so"), settings(sha256(kLibrary)));
  const QString path = await(matching.obtain([&](double p) { progress.push_back(p); }));
  EXPECT_EQ(path, folder.file("support/libtdjson.so"));
  QFile placed(path);
  ASSERT_TRUE(placed.open(QIODevice::ReadOnly));
  EXPECT_EQ(placed.readAll(), kLibrary);
  // Progress is a fraction, and its last report is the full 1.0.
  EXPECT_EQ(progress.back(), 1.0);

  // A library in place that another digest names is replaced by nothing unverified.
  PackagedTdlib other(folder.file("package/libtdjson.so"), settings(sha256("another")));
  // The copy has to fail with the mismatch error; reaching the line after the await means that it
  // did not.
  try {
    await(other.obtain([](double) {}));
    ADD_FAILURE() << "an unverified library was placed";
  } catch (const TdlibCoreException& error) {
    EXPECT_EQ(error.message(), "Digest mismatch for libtdjson.so");
  }
  // The partial download name must not be left behind by the refused copy.
  EXPECT_FALSE(QFile::exists(folder.file("support/libtdjson.so.part")));
}

TEST(PackagedTdlibSourceTest, TheBuildsDigestMatchesThePackagedLibrary) {
  testing::TempDir folder;
  auto settings = DylibSettings::fromBuild(folder.path());
  const QString path =
      await(PackagedTdlib(PackagedTdlib::packageFile(), settings).obtain([](double) {}));
  EXPECT_EQ(path, folder.file("libtdjson.so"));
}

}  // namespace
}  // namespace lumra::telegram
