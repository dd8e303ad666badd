/*
 * Carries out the window and screen commands; opening the settings is the one action that
 * suspends, while the others finish in a single pass.
 */
#include "inbox/command_bar/commands/app_commands.h"

#include <QPointer>
#include <QUrl>

#include "core/next_emission.h"
#include "core/routing/app_routes.h"
#include "core/routing/router_outlet.h"

namespace lumra::inbox {

QCoro::Task<> OpenSettingsCommand::runAction() {
  _router.navigate(core::routing::kSettingsRoute);
  // The dialog can be looked up only after navigating. If there is none, or the router's current
  // child is another route, the action ends at once instead of waiting on the wrong widget.
  auto* page = _router.currentWidget();
  auto* outlet = page ? page->findChild<core::routing::RouterOutlet*>() : nullptr;
  QPointer<QWidget> settings = outlet ? outlet->dialog() : nullptr;
  if (!settings || _router.currentChild() != QLatin1String(core::routing::kSettingsRoute)) co_return;
  // Not QCoro's signal wait: its queued resumption is dropped with the object it waits on.
  auto closing = core::nextEmission(settings.data(), &QObject::destroyed);
  co_await std::move(closing);
}

QCoro::Task<> ToggleSidebarCommand::runAction() {
  _sidebar.toggleSideBar();
  co_return;
}

QCoro::Task<> MinimizeScreenCommand::runAction() {
  if (auto* window = _router.window()) window->showMinimized();
  co_return;
}

QCoro::Task<> OpenSupportCommand::runAction() {
  QUrl mail;
  // Scheme and path together form "mailto:" followed by the address.
  mail.setScheme(QStringLiteral("mailto"));
  mail.setPath(_supportEmail);
  _urlOpener.openUrl(mail);
  co_return;
}

}  // namespace lumra::inbox
