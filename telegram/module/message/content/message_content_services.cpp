/*
 * Gives message contents access to the current account through functions instead of resolved
 * objects. `providers()` runs at each emoji lookup and `files()` at each drawing, so views built
 * before an account switch use the new account afterwards.
 */
#include "telegram/module/message/content/message_content_services.h"

#include "telegram/engine/accounts/tdlib_providers_combine.h"
#include "telegram/engine/media/thumbnails.h"
#include "telegram/module/messages/account_sources.h"

namespace lumra::telegram {

namespace {

// Everything comes in by value: a coroutine keeps copies of such parameters in its frame, while a
// reference could dangle once it suspends.
QCoro::Task<QImage> drawCustomEmoji(std::function<FileDownloader&()> files, nlohmann::json sticker,
                                    int size) {
  auto drawing = getStickerThumbnailWidget(files(), std::move(sticker), qreal(size));
  co_return (co_await std::move(drawing)).image;
}

}  // namespace

CustomEmojiSource currentAccountEmoji(const AccountSources& sources) {
  return {[providers = sources.providers](std::int64_t id) {
            return providers().stickers.getCustomEmoji(id);
          },
          [files = sources.files](nlohmann::json sticker, int size) {
            return drawCustomEmoji(files, std::move(sticker), size);
          }};
}

MessageContentServices MessageContentServices::of(const AccountSources& sources,
                                                  core::AppLogger& logger, core::Clock& clock,
                                                  platform::UrlOpener& urlOpener) {
  return {sources.files, currentAccountEmoji(sources), logger, clock, urlOpener};
}

}  // namespace lumra::telegram
