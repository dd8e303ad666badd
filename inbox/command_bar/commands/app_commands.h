/*
 * Declares four palette commands that work directly on a router, the sidebar or the URL opener.
 * Each supplies its own title and icon to the palette and does its work in runAction. None of them
 * declares input parameters here, so their actions rely only on what the constructor was given.
 * The services are held by reference and must outlive the commands.
 */
#pragma once

#include "core/routing/router.h"
#include "core/settings/sidebar_repository.h"
#include "inbox/command_bar/bar_command.h"
#include "platform/url_opener/url_opener.h"

// The commands that act on the app's window and screens rather than on a chat.
namespace lumra::inbox {

// Opens the settings over the current page and completes its action when they are closed.
class OpenSettingsCommand final : public BarCommand {
 public:
  explicit OpenSettingsCommand(core::routing::Router& router) : _router(router) {}
  QString title() const override { return QStringLiteral("Open settings"); }
  // Only the trigger is given, so the activator's default of meta = true applies and the shortcut
  // is Command+Period.
  std::vector<CommandShortcutActivator> shortcuts() const override { return {{Qt::Key_Period}}; }
  std::optional<CommandIcon> icon() const override {
    return CommandIcon::radix(QStringLiteral("gear"));
  }
  int sortPriority() const override { return 1; }

 protected:
  QCoro::Task<> runAction() override;

 private:
  core::routing::Router& _router;
};

// Flips the sidebar through its repository; no state is kept here, so the title stays the same
// whether the sidebar is shown or hidden.
class ToggleSidebarCommand final : public BarCommand {
 public:
  explicit ToggleSidebarCommand(core::SidebarRepository& sidebar) : _sidebar(sidebar) {}
  QString title() const override { return QStringLiteral("Toggle sidebar"); }
  std::vector<CommandShortcutActivator> shortcuts() const override {
    return {{Qt::Key_Backslash}};
  }
  std::optional<CommandIcon> icon() const override { return CommandIcon::bootstrap(0xF45E); }

 protected:
  QCoro::Task<> runAction() override;

 private:
  core::SidebarRepository& _sidebar;
};

// Minimises the window that shows the router.
class MinimizeScreenCommand final : public BarCommand {
 public:
  explicit MinimizeScreenCommand(core::routing::Router& router) : _router(router) {}
  QString title() const override { return QStringLiteral("Minimize window"); }
  // Also searched by the filter: typing "hide" finds this command, and its row then reads "Hide
  // window".
  QStringList alternativeTitles() const override { return {QStringLiteral("Hide window")}; }
  std::vector<CommandShortcutActivator> shortcuts() const override { return {{Qt::Key_M}}; }
  std::optional<CommandIcon> icon() const override {
    return CommandIcon::materialOutlined(QStringLiteral("minimize"));
  }

 protected:
  QCoro::Task<> runAction() override;

 private:
  core::routing::Router& _router;
};

// Opens a mail to the support address.
class OpenSupportCommand final : public BarCommand {
 public:
  OpenSupportCommand(platform::UrlOpener& urlOpener, QString supportEmail)
      : _urlOpener(urlOpener), _supportEmail(std::move(supportEmail)) {}
  QString title() const override { return QStringLiteral("Contact Us"); }
  QStringList alternativeTitles() const override {
    // The order matters, since a row shows the first title that contains the typed text: "support"
    // shows "Talk to Support", while "contact" shows "Contact Us".
    return {QStringLiteral("Talk to Support"), QStringLiteral("Contact Support"),
            QStringLiteral("Write to Support")};
  }
  std::optional<CommandIcon> icon() const override { return CommandIcon::bootstrap(0xF505); }

 protected:
  QCoro::Task<> runAction() override;

 private:
  platform::UrlOpener& _urlOpener;
  // Used as the path of a mailto URL, so it holds the address without a scheme.
  QString _supportEmail;
};

}  // namespace lumra::inbox
