#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <memory>
#include <optional>

#include "core/observable.h"
#include "whatsapp/models/message_model.h"
#include "whatsapp/module/wa_media_cache_repository.h"

namespace lumra::whatsapp {

// The media of one shown message: the inline thumbnail the page sends at once, and the file,
// fetched through the media cache when asked. GUI thread only.
class MessageAttachmentState : public core::ChangeNotifier {
 public:
  MessageAttachmentState(MessageModel message, WaMediaCacheRepository& mediaCache);

  const MessageModel& message() const { return _message; }
  // The thumbnail; none when the page sent none or sent something that is not base64.
  const std::optional<QByteArray>& previewBytes() const { return _previewBytes; }
  const std::optional<CachedMedia>& cachedMedia() const { return _cachedMedia; }
  bool isLoading() const { return _loading; }

  // Fetches the file once; a failed fetch leaves the thumbnail as all there is.
  QCoro::Task<> loadMedia();

 private:
  MessageModel _message;
  WaMediaCacheRepository& _mediaCache;
  std::optional<QByteArray> _previewBytes;
  std::optional<CachedMedia> _cachedMedia;
  bool _loading = false;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::whatsapp
