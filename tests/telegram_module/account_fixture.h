#pragma once

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "core/l10n/app_localization.h"
#include "platform/video_thumbnails/multimedia_video_thumbnails.h"
#include "support/test_support.h"
#include "telegram/engine/accounts/tdlib_providers_combine.h"
#include "telegram/engine/l10n/s.h"
#include "telegram/engine/media/file_downloader.h"
#include "telegram/engine/tdlib_core_exception.h"
#include "telegram/module/messages/account_sources.h"
#include "testing/in_memory_account/in_memory_account.h"

namespace lumra::testing {

// Files by id; an unknown id is refused as TDLib refuses it.
class FakeFiles final : public telegram::FileDownloader {
 public:
  QCoro::Task<QString> download(std::int64_t fileId, int) override {
    const auto it = paths.find(fileId);
    if (it == paths.end())
      throw telegram::TdlibCoreException("File not found", "FilesProvider", 404);
    const QString path = it->second;
    co_return path;
  }
  std::map<std::int64_t, QString> paths;
};

// An account without a library, its providers attached, as the module's states reach it.
class AccountFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    core::S::load(core::AppLocale{"en", {}});
    telegram::S::load();
    await(providers.attach(account.toolbox()));
  }
  void TearDown() override { await(providers.detach()); }

  // Delivers `update` and waits until the views of its chat (those that follow it already)
  // have had it.
  void deliver(const nlohmann::json& update, std::int64_t chatId) {
    bool heard = false;
    auto probe = providers.messages.listen([&](const telegram::MessageUpdate& item) {
      if (item.chatId == chatId) heard = true;
    });
    account.deliver(update);
    waitUntil([&] { return heard; });
  }

  InMemoryAccount account;
  platform::MultimediaVideoThumbnails thumbnails;
  telegram::TdlibProvidersCombine providers{thumbnails, {}};
  FakeFiles files;
  telegram::AccountSources sources{
      [this]() -> telegram::TdlibProvidersCombine& { return providers; },
      [this]() -> telegram::FileDownloader& { return files; }};
};

}  // namespace lumra::testing
