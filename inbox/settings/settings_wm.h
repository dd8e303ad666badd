#pragma once

#include <vector>

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/analytics/analytics_repository.h"
#include "core/observable.h"
#include "inbox/settings/settings_page.h"

namespace lumra::inbox {

// The settings modal's state: the messengers whose pages it lists (read once, as it opens)
// and the page shown, the app's own at first. GUI thread only.
class SettingsWm {
 public:
  SettingsWm(core::ChatModulesAggregator& aggregator, core::AnalyticsRepository& analytics);

  // Records the opening and reads the messengers of every module, whatever its status.
  void init();

  const std::vector<core::MessengerId>& messengerIds() const { return _messengerIds; }
  // The pages in list order: "Lumra", then one per messenger.
  std::vector<SettingsPage> pages() const;
  core::ValueNotifier<SettingsPage>& selectedPage() { return _selectedPage; }

  void selectLumraSettings() { _selectedPage.set(LumraSettingsPage{}); }
  void selectModulesSettings(core::MessengerId messengerId) {
    _selectedPage.set(ModulesSettingsPage{messengerId});
  }

  core::ChatModulesAggregator& aggregator() { return _aggregator; }

 private:
  core::ChatModulesAggregator& _aggregator;
  core::AnalyticsRepository& _analytics;
  std::vector<core::MessengerId> _messengerIds;
  core::ValueNotifier<SettingsPage> _selectedPage{LumraSettingsPage{}};
};

}  // namespace lumra::inbox
