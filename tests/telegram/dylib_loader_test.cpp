/*
 * Tests how the TDLib library is fetched over HTTP, checked against a SHA-256 digest and put in
 * place, using a loopback server and a fake `uname`. Each test builds settings that point at the
 * server and at a temporary folder, runs a loader, then looks at the folder, the requests and the
 * reported progress. The refusal paths also check that nothing is left on disk and that a rejected
 * library was not mapped into the process. The real and fake libraries are read once and shared by
 * the suite.
 */
#include "telegram/engine/tdlib/dylib_loader.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <thread>

#include "support/test_support.h"
#include "telegram/engine/tdlib_core_exception.h"
#include "telegram_test_support.h"
#include "testing/loopback_server/loopback_server.h"

namespace lumra::telegram {
namespace {

using namespace std::chrono_literals;
using testing::await;

// Throws on an unreadable path, so a missing file cannot pass for an empty one.
std::string readAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("cannot read " + path.toStdString());
  return file.readAll().toStdString();
}

// Gives the digest as 64 lowercase hex characters, the form in which the settings carry it.
QByteArray sha256(const std::string& bytes) {
  return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
      .toHex();
}

// The file closes when it goes out of scope, so the bytes are on disk once this returns.
void write(const QString& path, const std::string& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes.data(), qint64(bytes.size()));
}

// Linux lists each mapped file with its path in this table, so a library still loaded from
// `folder` would show up.
bool mappedIntoProcess(const QString& folder) {
  return QString::fromStdString(readAll(QStringLiteral("/proc/self/maps"))).contains(folder);
}

// Answers `uname -m` with `machine`.
struct MachineRunner final : platform::ProcessRunner {
  QString machine = "x86_64";
  QCoro::Task<platform::ProcessResult> run(QString program, QStringList) override {
    // Any program but `uname` is refused, which makes an unexpected process start fail the test.
    if (program != "uname")
      throw platform::ProcessStartError("unexpected " + program.toStdString());
    co_return platform::ProcessResult{
        .exitCode = 0, .standardOutput = machine + "\n", .standardError = {}};
  }
};

class DylibLoaderTest : public ::testing::Test {
 protected:
  // The server has to run before `settings` asks for its address.
  DylibLoaderTest() { server.start(); }

  static void SetUpTestSuite() {
    realBytes = new std::string(readAll(testing::realTdjsonPath()));
    realDigest = new QByteArray(sha256(*realBytes));
    fakeBytes = new std::string(readAll(testing::fakeTdjsonPath()));
  }
  static void TearDownTestSuite() {
    delete realBytes;
    delete realDigest;
    delete fakeBytes;
  }

  // The digest goes into the Intel slot because the runner reports x86_64 unless a test changes
  // it. The default argument is evaluated at each call, so it is read after the suite's set-up has
  // filled the pointer.
  DylibSettings settings(const QByteArray& digest = *realDigest) const {
    DylibSettings s;
    s.downloadHost = server.url().toString();
    s.supportFolder = dir.path();
    s.sha256Intel = digest;
    s.sha256Arm64 = QByteArray(64, '0');
    // A loaded machine may starve the loopback transfer for seconds.
    s.stallTimeout = 60s;
    return s;
  }
  QString target() const { return dir.file(QStringLiteral("libtdjson.so")); }

  static inline std::string* realBytes = nullptr;
  static inline QByteArray* realDigest = nullptr;
  static inline std::string* fakeBytes = nullptr;
  testing::TempDir dir;
  testing::LoopbackServer server;
  MachineRunner runner;
  std::vector<double> progress;
  DylibLoader::Progress record = [this](double p) { progress.push_back(p); };
};

TEST_F(DylibLoaderTest, FetchesVerifiesAndKeepsThePath) {
  server.serve("/Intel/libtdjson.so", *realBytes);
  DylibLoader loader(settings(), runner);
  await(loader.downloadTelegramDylib(record), 60s);

  // This call reports just the end, while `downloadDylib` in the next test passes on fractions as
  // well.
  EXPECT_EQ(progress, std::vector<double>{1.0});
  EXPECT_EQ(server.requestedPaths(), std::vector<std::string>{"/Intel/libtdjson.so"});
  EXPECT_EQ(sha256(readAll(target())), *realDigest);
  EXPECT_TRUE(QFileInfo(target()).isExecutable());
  EXPECT_FALSE(QFile::exists(target() + ".part"));
  EXPECT_EQ(DylibLoader::libraryPath(), target());
}

// The progress rules hold for any body; a smaller one keeps these tests quick.
std::string someBody() {
  // 8 << 20 is 8,388,608 bytes.
  return std::string(8 << 20, 'x');
}

TEST_F(DylibLoaderTest, ReportsTheFileFractionWhileDownloading) {
  // The second half goes out once a share of the first was reported: a loaded machine may
  // otherwise take the whole body in one read, and rightly report only its end.
  const std::string body = someBody();
  // Atomic because the progress callback sets it while the server's handler reads it on another
  // thread.
  std::atomic<bool> shareReported = false;
  testing::LoopbackServer halves;
  halves.routes().Get("/Intel/libtdjson.so", [&](const httplib::Request&,
                                                 httplib::Response& response) {
    response.set_content_provider(
        body.size(), "application/octet-stream",
        [&](size_t offset, size_t, httplib::DataSink& sink) {
          const size_t half = body.size() / 2;
          const auto deadline = std::chrono::steady_clock::now() + 30s;
          // The first call, at offset 0, sends 4,194,304 bytes at once. The second starts at that
          // offset and waits for a reported share; the 30 s deadline keeps a loader that reports
          // none from blocking the server for good.
          while (offset >= half && !shareReported && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
          const size_t end = offset < half ? half : body.size();
          sink.write(body.data() + offset, end - offset);
          return true;
        });
  });
  halves.start();
  DylibSettings s = settings(sha256(body));
  s.downloadHost = halves.url().toString();
  DylibLoader loader(s, runner);
  const DylibLoader::Progress recordShares = [&](double p) {
    progress.push_back(p);
    if (p < 1.0) shareReported = true;
  };
  await(loader.downloadDylib(QStringLiteral("libtdjson.so"), recordShares), 60s);

  // Checked before `front` and `back` are used, which need a non-empty list.
  ASSERT_GT(progress.size(), 2u);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_GE(progress.front(), 0.0);
  EXPECT_LT(progress.front(), 1.0);
  EXPECT_EQ(progress.back(), 1.0);
}

TEST_F(DylibLoaderTest, WithoutContentLengthOnlyTheEndIsReported) {
  // Without an announced length there is no total to divide by, so no share can be worked out
  // before the end.
  server.serve("/Intel/libtdjson.so", someBody(), /*announceLength=*/false);
  DylibLoader loader(settings(sha256(someBody())), runner);
  await(loader.downloadDylib(QStringLiteral("libtdjson.so"), record), 60s);

  EXPECT_EQ(progress, std::vector<double>{1.0});
  EXPECT_EQ(readAll(target()), someBody());
}

// The digest alone decides: with a match the server must see no request at all, yet the caller
// still hears 1.0 and the path is kept.
TEST_F(DylibLoaderTest, MatchingFileInPlaceIsNotFetchedAgain) {
  write(target(), *realBytes);
  DylibLoader loader(settings(), runner);
  await(loader.downloadTelegramDylib(record), 60s);

  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(progress, std::vector<double>{1.0});
  EXPECT_EQ(DylibLoader::libraryPath(), target());
}

TEST_F(DylibLoaderTest, FileInPlaceWithAnotherDigestIsReplaced) {
  // The fake library is a loadable file, so a check that it merely exists or opens would wrongly
  // keep it.
  write(target(), *fakeBytes);
  server.serve("/Intel/libtdjson.so", *realBytes);
  DylibLoader loader(settings(), runner);
  await(loader.downloadTelegramDylib(record), 60s);

  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(sha256(readAll(target())), *realDigest);
  EXPECT_FALSE(mappedIntoProcess(dir.path()));
}

// A loadable library that is not the one configured: deleted, never executable, never opened.
TEST_F(DylibLoaderTest, MismatchingDownloadIsDeletedAndNeverOpened) {
  server.serve("/Intel/libtdjson.so", *fakeBytes);
  DylibLoader loader(settings(), runner);
  // Caught by hand because the message is compared too. `FAIL` returns from the test and throws
  // nothing, so it cannot end up in this handler.
  try {
    await(loader.downloadTelegramDylib(record), 60s);
    FAIL() << "a mismatching library was accepted";
  } catch (const TdlibCoreException& error) {
    EXPECT_EQ(error.message(), "Digest mismatch for libtdjson.so");
  }
  EXPECT_FALSE(QFile::exists(target()));
  EXPECT_FALSE(QFile::exists(target() + ".part"));
  // The path is static, so it has to be empty here even if an earlier test in the same process
  // stored one.
  EXPECT_FALSE(DylibLoader::libraryPath().has_value());
  EXPECT_FALSE(mappedIntoProcess(dir.path()));
  // The final 1.0 stands for an accepted file, so a rejected one must not report it.
  EXPECT_TRUE(progress.empty());
}

// The server has no route for the library, so the request itself fails before there is anything to
// verify.
TEST_F(DylibLoaderTest, FailedRequestLeavesNothingBehind) {
  DylibLoader loader(settings(), runner);
  EXPECT_THROW(await(loader.downloadTelegramDylib(record), 60s), TdlibCoreException);
  EXPECT_FALSE(QFile::exists(target()));
  EXPECT_FALSE(QFile::exists(target() + ".part"));
  EXPECT_FALSE(DylibLoader::libraryPath().has_value());
}

// With "aarch64" the address must end in "/M/", with "x86_64" in "/Intel/".
TEST_F(DylibLoaderTest, TheProcessorKindPicksTheFolder) {
  for (const auto& [machine, kind] : {std::pair{"aarch64", "M"}, std::pair{"x86_64", "Intel"}}) {
    runner.machine = machine;
    DylibLoader loader(settings(), runner);
    EXPECT_EQ(await(loader.getBaseUrl()), server.url().toString() + "/" + kind + "/");
  }
}

}  // namespace
}  // namespace lumra::telegram
