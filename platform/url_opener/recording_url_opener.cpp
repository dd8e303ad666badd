#include "platform/url_opener/recording_url_opener.h"

namespace lumra::platform {

void RecordingUrlOpener::openUrl(const QUrl& url) {
  _opened.append(url);
  if (_onOpen) _onOpen(url);
}

}  // namespace lumra::platform
