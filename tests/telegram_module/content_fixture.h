/*
 * Gives content view tests a set of services whose files, time, logging and URL opening are under
 * the test's control. A download of an id in held waits until release() completes it, then looks
 * the path up, so a test can see a view before and after its file arrives. Errors that reach the
 * uncaught error handler are gathered as text while a test runs, and small builders make the JSON
 * messages, files and captions.
 */
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "core/completer.h"
#include "core/recording_logger.h"
#include "core/uncaught_errors.h"
#include "platform/url_opener/recording_url_opener.h"
#include "support/test_support.h"
#include "telegram/engine/media/file_downloader.h"
#include "telegram/engine/tdlib_core_exception.h"
#include "telegram/module/message/content/message_content_services.h"
#include "testing/manual_clock/manual_clock.h"

namespace lumra::testing {

// Files by id, as TDLib hands them over: some at once, some only when released, some never
// (refused as TDLib refuses an unknown file). Every request is counted.
class ScriptedFiles final : public telegram::FileDownloader {
 public:
  QCoro::Task<QString> download(std::int64_t fileId, int priority) override {
    // Recorded ahead of the wait and the lookup, so held and refused downloads count too.
    requests.emplace_back(fileId, priority);
    if (held.contains(fileId)) {
      // References into a std::map survive later insertions, so waits on other ids do not disturb
      // this one.
      auto& waiting = _waiting[fileId];
      auto arrival = waiting.wait();
      co_await std::move(arrival);
    }
    // Looked up after the wait, so a path set just before release() is found.
    const auto it = paths.find(fileId);
    if (it == paths.end())
      throw telegram::TdlibCoreException("File not found", "FilesProvider", 404);
    const QString path = it->second;
    co_return path;
  }
  // Lets the held downloads of `fileId` finish.
  void release(std::int64_t fileId) {
    // Unheld before the waiters wake, so a request made in answer to the arrival does not wait
    // again.
    held.erase(fileId);
    _waiting[fileId].complete();
  }
  int requestsOf(std::int64_t fileId) const {
    return int(std::count_if(requests.begin(), requests.end(),
                             [&](const auto& request) { return request.first == fileId; }));
  }

  std::map<std::int64_t, QString> paths;
  std::set<std::int64_t> held;
  std::vector<std::pair<std::int64_t, int>> requests;

 private:
  std::map<std::int64_t, core::Completer<>> _waiting;
};

// Content views over scripted files, a manual clock and a recording logger; failures nobody
// awaited are kept.
class ContentFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    core::setUncaughtErrorHandler([this](const std::string& context, std::exception_ptr error) {
      uncaught.push_back(context + ": " + core::describeError(error));
    });
  }
  // The handler captures this fixture and must be gone before the fixture is destroyed.
  void TearDown() override { core::setUncaughtErrorHandler({}); }

  QString writePicture(const QString& name, QSize size, const char* format = "PNG") {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(70, 130, 200));
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, format));
    return path;
  }
  // A message of `content` with the id `id`.
  static nlohmann::json message(std::int64_t id, const nlohmann::json& content) {
    return {{"@type", "message"}, {"id", id}, {"chat_id", 5}, {"content", content}};
  }
  static nlohmann::json file(std::int64_t id, std::int64_t size = 0) {
    return {{"@type", "file"}, {"id", id}, {"size", size}};
  }
  static nlohmann::json caption(const std::string& text) {
    return {{"@type", "formattedText"}, {"text", text}, {"entities", nlohmann::json::array()}};
  }

  QTemporaryDir dir;
  ScriptedFiles files;
  RecordingLogger logger;
  ManualClock clock{core::Clock::TimePoint{}};
  platform::RecordingUrlOpener opener;
  // Declared after the members it is given, since members are built in order; the two stubs yield
  // no JSON and a null image.
  telegram::MessageContentServices services{
      [this]() -> telegram::FileDownloader& { return files; },
      {[](std::int64_t) -> QCoro::Task<std::optional<nlohmann::json>> { co_return std::nullopt; },
       [](nlohmann::json, int) -> QCoro::Task<QImage> { co_return QImage(); }},
      logger,
      clock,
      opener};
  std::vector<std::string> uncaught;
};

}  // namespace lumra::testing
