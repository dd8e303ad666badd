#pragma once

#include <QList>
#include <functional>

#include "platform/url_opener/url_opener.h"

namespace lumra::platform {

// Keeps every address it is asked to open and hands each to `onOpen`, which plays the
// browser where there is none.
class RecordingUrlOpener : public UrlOpener {
 public:
  explicit RecordingUrlOpener(std::function<void(const QUrl&)> onOpen = {})
      : _onOpen(std::move(onOpen)) {}

  void openUrl(const QUrl& url) override;
  // Every valid address with a scheme, except those in `unopenable`.
  bool canOpen(const QUrl& url) const override;
  QList<QUrl> unopenable;
  const QList<QUrl>& openedUrls() const { return _opened; }

 private:
  std::function<void(const QUrl&)> _onOpen;
  QList<QUrl> _opened;
};

}  // namespace lumra::platform
