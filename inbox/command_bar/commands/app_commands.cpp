#include "inbox/command_bar/commands/app_commands.h"

#include <QPointer>
#include <QUrl>
#include <QCoroSignal>

#include "core/routing/app_routes.h"
#include "core/routing/router_outlet.h"

namespace lumra::inbox {

QCoro::Task<> OpenSettingsCommand::runAction() {
  _router.navigate(core::routing::kSettingsRoute);
  auto* page = _router.currentWidget();
  auto* outlet = page ? page->findChild<core::routing::RouterOutlet*>() : nullptr;
  QPointer<QWidget> settings = outlet ? outlet->dialog() : nullptr;
  if (!settings || _router.currentChild() != QLatin1String(core::routing::kSettingsRoute)) co_return;
  co_await qCoro(settings.data(), &QObject::destroyed);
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
  mail.setScheme(QStringLiteral("mailto"));
  mail.setPath(_supportEmail);
  _urlOpener.openUrl(mail);
  co_return;
}

}  // namespace lumra::inbox
