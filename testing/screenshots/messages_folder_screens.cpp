// The folder panel that the plug-in shows when the quick setup asks for the Messages folder.

#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

#include "core/channel/channel_plugin.h"
#include "platform/messages_app/absent_messages_app.h"
#include "platform/messages_folder/file_dialog_folder_panel.h"
#include "platform/messages_folder/path_bookmarks.h"
#include "platform/process/system_process_runner.h"
#include "platform/user_defaults/settings_user_defaults.h"
#include "plugin/trivane_plugin.h"
#include "screen_registry.h"

namespace lumra::testing {
namespace {

// The real panel, held inside `host` instead of its own window so that it can be grabbed.
class EmbeddedFolderPanel final : public platform::FolderPanel {
 public:
  explicit EmbeddedFolderPanel(QWidget& host) : _host(host) {}
  void show(const platform::FolderPanelOptions& options,
            std::function<void(std::optional<QString>)> completion) override {
    auto* panel = platform::FileDialogFolderPanel::createDialog(options, std::move(completion));
    panel->setParent(&_host, Qt::Widget);
    // The window's title bar, which an embedded panel does not draw.
    auto* title = new QLabel(panel->windowTitle(), &_host);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-weight: 600; padding: 6px;"));
    _host.layout()->addWidget(title);
    _host.layout()->addWidget(panel);
  }

 private:
  QWidget& _host;
};

// The plug-in asked for access on its channel, as the quick setup's folder card asks.
class MessagesFolderPanelScene final : public QWidget {
 public:
  explicit MessagesFolderPanelScene(const QString& scratch)
      : _panel(*this),
        _defaults(scratch + "/defaults.ini"),
        _platform{_app, _app, _app, _processes, _defaults, _panel, _bookmarks,
                  scratch + "/Library/Messages"} {
    QDir().mkpath(_platform.messagesFolder);
    (new QVBoxLayout(this))->setContentsMargins(0, 0, 0, 0);
    core::PluginRegistrar registrar{_channels, _platform};
    plugin::TrivanePlugin::registerWith(registrar);
    _channels.send("trivane", {"requestAccess", nullptr},
                   core::MethodResult([](core::MethodReply) {}));
    resize(760, 520);
  }

 private:
  EmbeddedFolderPanel _panel;
  platform::AbsentMessagesApp _app;
  platform::SystemProcessRunner _processes;
  platform::SettingsUserDefaults _defaults;
  platform::PathBookmarks _bookmarks;
  platform::PluginPlatform _platform;
  core::ChannelMessenger _channels;
};

const ScreenRegistration messagesFolderPanel("messages_folder_panel", [](const QString& scratch) {
  return std::make_unique<MessagesFolderPanelScene>(scratch);
});

}  // namespace
}  // namespace lumra::testing
