/*
 * Keeps the panel's state in a notifier backed by a preference; toggling and opening both go
 * through store, then report an event.
 */
#include "core/settings/sidebar_repository.h"

#include "core/gui_thread.h"

namespace lumra::core {

SidebarRepository::SidebarRepository(QSettings& preferences, AnalyticsRepository& analytics)
    : _preferences(preferences), _analytics(analytics) {}

ValueNotifier<bool>& SidebarRepository::sideBarEnabled() {
  LUMRA_ASSERT_GUI_THREAD();
  if (!_sideBarEnabled) {
    // Created once and then kept, so callers share one notifier.
    _sideBarEnabled =
        std::make_unique<ValueNotifier<bool>>(_preferences.value(kSidebarEnabled, true).toBool());
  }
  return *_sideBarEnabled;
}

void SidebarRepository::toggleSideBar() {
  const bool enabled = !sideBarEnabled().value();
  store(enabled);
  enabled ? _analytics.sidebarOpenEvent() : _analytics.sidebarCloseEvent();
}

void SidebarRepository::openSideBar() {
  store(true);
  _analytics.sidebarOpenEvent();
}

void SidebarRepository::store(bool enabled) {
  _preferences.setValue(kSidebarEnabled, enabled);
  // If nothing read the state before openSideBar, the notifier is created here from the true just
  // stored.
  sideBarEnabled().set(enabled);
}

}  // namespace lumra::core
