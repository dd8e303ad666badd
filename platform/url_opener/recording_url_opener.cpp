/*
 * Appends each address in call order, duplicates included, before running the callback, which
 * therefore already finds it in openedUrls().
 */
#include "platform/url_opener/recording_url_opener.h"

namespace lumra::platform {

void RecordingUrlOpener::openUrl(const QUrl& url) {
  _opened.append(url);
  if (_onOpen) _onOpen(url);
}

bool RecordingUrlOpener::canOpen(const QUrl& url) const {
  return url.isValid() && !url.scheme().isEmpty() && !unopenable.contains(url);
}

}  // namespace lumra::platform
