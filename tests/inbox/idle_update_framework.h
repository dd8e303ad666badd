#pragma once

#include "core/update/update_repository.h"

namespace lumra::inbox::test {

// The update framework is not asked anything here: the banner follows the repository's flag.
class IdleUpdateFramework final : public platform::UpdateFramework {
 public:
  void addListener(platform::UpdaterListener&) override {}
  void removeListener(platform::UpdaterListener&) override {}
  void setFeedUrl(const QUrl&) override {}
  void setScheduledCheckInterval(std::chrono::seconds) override {}
  void checkForUpdatesInBackground() override {}
};

}  // namespace lumra::inbox::test
