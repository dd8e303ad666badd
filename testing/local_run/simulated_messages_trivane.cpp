/*
 * Registers the plug-in on this object's own channel messenger over the simulated platform, so
 * that the client's calls end up there.
 */
#include "testing/local_run/simulated_messages_trivane.h"

#include "core/channel/plugin_registry.h"
#include "plugin/trivane_plugin.h"

namespace lumra::testing {

SimulatedMessagesTrivane::SimulatedMessagesTrivane(const QString& root) : _simulated(root) {
  _simulated.panel.choice = _simulated.messagesFolder;
  core::PluginRegistrar registrar{_channels, _simulated.platform};
  plugin::TrivanePlugin::registerWith(registrar);
}

}  // namespace lumra::testing
