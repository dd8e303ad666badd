#include <QObject>

#include "core/channel/channel_plugin.h"
#include "plugin/trivane_plugin.h"

namespace lumra::plugin {

// The entry the plug-in registry finds in the shared library.
class TrivaneModule final : public QObject, public core::ChannelPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID LUMRA_CHANNEL_PLUGIN_IID)
  Q_INTERFACES(lumra::core::ChannelPlugin)

 public:
  void registerWith(core::PluginRegistrar& registrar) override {
    TrivanePlugin::registerWith(registrar);
  }
};

}  // namespace lumra::plugin

#include "trivane_module.moc"
