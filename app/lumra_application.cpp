/*
 * Sets up the application object with its name, theme and language, and adds two app-wide hooks:
 * one reports exceptions that escape event handlers, the other gives scroll areas their behavior.
 */
#include "app/lumra_application.h"

#include <QAbstractScrollArea>
#include <QLocale>

#include "core/gui_thread.h"
#include "core/l10n/app_localization.h"
#include "core/ui/resilient_scroll_behavior.h"
#include "core/ui/theme.h"
#include "core/uncaught_errors.h"

namespace lumra::app {

namespace {
constexpr char kScrollBehaviorInstalled[] = "lumraResilientScroll";
}

void LumraApplication::nameApplication() {
  // Without it the preferences land under "Unknown Organization".
  setOrganizationName(QStringLiteral("Lumra"));
  setApplicationName(QStringLiteral("Lumra"));
  setApplicationDisplayName(QStringLiteral("Lumra"));
  setApplicationVersion(QStringLiteral(LUMRA_VERSION));
}

// QApplication keeps using `argc` and `argv`, so both must stay valid for its whole life.
LumraApplication::LumraApplication(int& argc, char** argv) : QApplication(argc, argv) {
  nameApplication();
  const auto& theme = core::ui::appTheme();
  setPalette(theme.palette());
  setStyleSheet(theme.styleSheet());
  setFont(theme.typography.font(core::ui::TextSize::sm));
  const auto system = QLocale::system();
  // Language and territory are passed as separate codes, for example "de" and "AT" for German in
  // Austria.
  core::AppLocalizationDelegate::load(core::AppLocalizationDelegate::resolve(
      {QLocale::languageToCode(system.language()), QLocale::territoryToCode(system.territory())}));
  // Every scroll area of the app scrolls with the resilient physics.
  installEventFilter(this);
}

bool LumraApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    // Exceptions must not travel through Qt's event loop, so they end here and the event counts as
    // not handled.
    core::reportUncaughtError(core::isGuiThread() ? core::kWidgetEventContext : "event",
                              std::current_exception());
    return false;
  }
}

bool LumraApplication::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Polish) {
    auto* area = qobject_cast<QAbstractScrollArea*>(watched);
    // The property marks an area as done, so another Polish event doesn't install the behavior
    // twice.
    if (area && !area->property(kScrollBehaviorInstalled).toBool()) {
      area->setProperty(kScrollBehaviorInstalled, true);
      core::ui::ResilientScrollBehavior::install(area);
    }
  }
  return QApplication::eventFilter(watched, event);
}

}  // namespace lumra::app
