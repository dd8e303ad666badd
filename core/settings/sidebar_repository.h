#pragma once

#include <QSettings>
#include <memory>

#include "core/analytics/analytics_repository.h"
#include "core/observable.h"

namespace lumra::core {

// Whether the chat page's side panel is open; read from "sidebar_enabled" (default open) on
// first use and written on every change. GUI thread only.
class SidebarRepository {
 public:
  static constexpr char kSidebarEnabled[] = "sidebar_enabled";

  SidebarRepository(QSettings& preferences, AnalyticsRepository& analytics);

  ValueNotifier<bool>& sideBarEnabled();
  void toggleSideBar();
  // Records an open event also when the panel was open already.
  void openSideBar();

 private:
  void store(bool enabled);

  QSettings& _preferences;
  AnalyticsRepository& _analytics;
  std::unique_ptr<ValueNotifier<bool>> _sideBarEnabled;
};

}  // namespace lumra::core
