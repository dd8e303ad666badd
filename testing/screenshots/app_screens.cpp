// The signed-in app against the fake backend, as the local run shows it: the settings modal
// and the first-run quick setup over the chats page; and the realtime log panel, part of an
// entry selected with the mouse.

#include <QTest>

#include "app_scene.h"
#include "core/routing/app_routes.h"
#include "inbox/realtime_log/realtime_logs_list.h"
#include "screen_registry.h"
#include "screen_wait.h"

namespace lumra::testing {
namespace {

const ScreenRegistration settings("settings", [](const QString& scratch) {
  return std::make_unique<AppScene>(scratch, core::routing::kSettingsRoute);
});

const ScreenRegistration quickSetup("quick_setup", [](const QString& scratch) {
  return std::make_unique<AppScene>(scratch, core::routing::kQuickSetupRoute);
});

const ScreenRegistration realtimeLog("realtime_log", [](const QString&) {
  static core::CachedOutput output;
  const QStringList console[] = {
      {"\x1b[38;5;12m┌──────────────────────────────", "│ 💡 RootDependency: modules started",
       "└──────────────────────────────\x1b[0m"},
      {"\x1b[38;5;196m┌──────────────────────────────", "│ ⛔ Error while checking for updates",
       "├┄┄┄┄┄┄┄┄┄", "│ The feed could not be reached", "└──────────────────────────────\x1b[0m"},
      {"\x1b[38;5;12m┌──────────────────────────────", "│ 💡 onUpdaterCheckingForUpdate: null",
       "└──────────────────────────────\x1b[0m"},
  };
  for (const auto& entry : console) output.output(entry);
  auto panel = std::make_unique<inbox::RealtimeLogsList>(output);
  panel->resize(1200, 800);
  panel->show();
  inbox::LogEntriesView* list = panel->list();
  waitFor([list] { return list->isVisible() && list->model()->rowCount() == 3; });
  // "The feed could not be reached", from "feed" to "reached".
  const QRect entry = list->visualRect(list->model()->index(1, 0));
  const int advance = list->fontMetrics().horizontalAdvance(u'x');
  const int y =
      entry.top() + inbox::LogEntriesView::kPadding + list->fontMetrics().height() * 5 / 2;
  const int left = entry.left() + inbox::LogEntriesView::kPadding + 1;
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, QPoint(left + 5 * advance, y));
  QTest::mouseMove(list->viewport(), QPoint(left + 31 * advance, y));
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, QPoint(left + 31 * advance, y));
  return panel;
});

}  // namespace
}  // namespace lumra::testing
