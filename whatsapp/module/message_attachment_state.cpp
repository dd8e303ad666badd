#include "whatsapp/module/message_attachment_state.h"

#include "whatsapp/whatsapp_logging.h"

namespace lumra::whatsapp {

namespace {

// For a media message the page puts the thumbnail, base64-encoded, in the body.
std::optional<QByteArray> decodePreview(const std::optional<QString>& body) {
  if (!body) return std::nullopt;
  auto decoded =
      QByteArray::fromBase64Encoding(body->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return std::move(*decoded);
}

}  // namespace

MessageAttachmentState::MessageAttachmentState(MessageModel message,
                                               WaMediaCacheRepository& mediaCache)
    : _message(std::move(message)),
      _mediaCache(mediaCache),
      _previewBytes(decodePreview(_message.rawBody)) {}

QCoro::Task<> MessageAttachmentState::loadMedia() {
  // Disposed, it may outlive the media cache it was given.
  if (_loading || _cachedMedia || isDisposed()) co_return;
  const std::weak_ptr<const bool> alive = _alive;
  // Copied: the state may be gone when the answer, or the failure of a closing client, comes.
  const QString id = _message.id.serialized;
  _loading = true;
  notifyListeners();
  std::optional<CachedMedia> media;
  try {
    auto fetching = _mediaCache.getCachedMedia(_message.id);
    media = co_await std::move(fetching);
  } catch (const std::exception& error) {
    qCInfo(lcWhatsappModule) << "media of" << id << "unavailable:" << error.what();
  }
  if (alive.expired()) co_return;
  if (media) _cachedMedia = std::move(media);
  _loading = false;
  notifyListeners();
}

}  // namespace lumra::whatsapp
