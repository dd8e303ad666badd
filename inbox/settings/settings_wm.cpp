/*
 * Supplies the modal's page list. The messenger ids are read once in init(), so pages() called
 * before it gives just the app's own page, and later module changes do not show.
 */
#include "inbox/settings/settings_wm.h"

namespace lumra::inbox {

SettingsWm::SettingsWm(core::ChatModulesAggregator& aggregator,
                       core::AnalyticsRepository& analytics)
    : _aggregator(aggregator), _analytics(analytics) {}

void SettingsWm::init() {
  _analytics.settingsOpenedEvent();
  _messengerIds = _aggregator.getMessengerIdsFromActiveModules();
}

std::vector<SettingsPage> SettingsWm::pages() const {
  std::vector<SettingsPage> pages{LumraSettingsPage{}};
  for (const auto messengerId : _messengerIds) pages.push_back(ModulesSettingsPage{messengerId});
  return pages;
}

}  // namespace lumra::inbox
