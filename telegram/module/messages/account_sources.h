#pragma once

#include <functional>

namespace lumra::telegram {

class FileDownloader;
class TdlibProvidersCombine;

// The current account's providers and file downloads, looked up at every use: the current
// account may change while a chat's list lives. Each throws when no account runs.
struct AccountSources {
  std::function<TdlibProvidersCombine&()> providers;
  std::function<FileDownloader&()> files;

  // Files downloaded through whichever account `providers` gives at the time.
  static AccountSources of(std::function<TdlibProvidersCombine&()> providers);
};

}  // namespace lumra::telegram
