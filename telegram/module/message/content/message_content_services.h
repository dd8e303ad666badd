#pragma once

#include <functional>

#include "telegram/engine/text/formatted_text_spans.h"

namespace lumra::core {
class AppLogger;
class Clock;
}  // namespace lumra::core

namespace lumra::platform {
class UrlOpener;
}

namespace lumra::telegram {

class FileDownloader;
struct AccountSources;

// What the content views of a chat view read: the current account's file downloads and
// custom emoji, the logger their retries write to, the clock they wait on and the opener of
// caption links. Everything referenced outlives the views.
struct MessageContentServices {
  std::function<FileDownloader&()> files;
  CustomEmojiSource emoji;
  core::AppLogger& logger;
  core::Clock& clock;
  platform::UrlOpener& urlOpener;

  // Files and custom emoji of whichever account is current at each use.
  static MessageContentServices of(const AccountSources& sources, core::AppLogger& logger,
                                   core::Clock& clock, platform::UrlOpener& urlOpener);
};

// The custom emoji of whichever account is current at each use.
CustomEmojiSource currentAccountEmoji(const AccountSources& sources);

}  // namespace lumra::telegram
