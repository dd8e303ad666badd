/*
 * Turns one lookup of the current account's providers into the pair that message code carries,
 * with a single downloader object that resolves the account afresh inside each download call.
 */
#include "telegram/module/messages/account_sources.h"

#include <memory>

#include "telegram/engine/accounts/tdlib_providers_combine.h"
#include "telegram/engine/media/file_downloader.h"

namespace lumra::telegram {

namespace {

// Asks the account of the moment, so a download never reaches a departed one.
class CurrentAccountFiles final : public FileDownloader {
 public:
  explicit CurrentAccountFiles(std::function<TdlibProvidersCombine&()> providers)
      : _providers(std::move(providers)) {}

  QCoro::Task<QString> download(std::int64_t fileId, int priority) override {
    TdlibFileDownloader files(_providers().files);
    co_return co_await files.download(fileId, priority);
  }

 private:
  std::function<TdlibProvidersCombine&()> _providers;
};

}  // namespace

AccountSources AccountSources::of(std::function<TdlibProvidersCombine&()> providers) {
  // `providers` is copied here because the next line moves it away. The returned closure shares
  // ownership of the downloader, so the reference it gives stays valid while a copy of the closure
  // exists.
  auto files = std::make_shared<CurrentAccountFiles>(providers);
  return {std::move(providers), [files]() -> FileDownloader& { return *files; }};
}

}  // namespace lumra::telegram
