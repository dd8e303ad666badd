#pragma once

#include <QtPlugin>

#include "core/channel/channel_messenger.h"
#include "platform/plugin_platform.h"

namespace lumra::core {

// What a plug-in receives when it registers: the messenger to put its channels on and the
// platform facilities it may drive. Both outlive the plug-in's registration.
struct PluginRegistrar {
  ChannelMessenger& messenger;
  const platform::PluginPlatform& platform;
};

// A native plug-in that serves channels. The plug-in registry loads each one and calls
// `registerWith` once, on the GUI thread.
class ChannelPlugin {
 public:
  virtual ~ChannelPlugin() = default;
  virtual void registerWith(PluginRegistrar& registrar) = 0;
};

}  // namespace lumra::core

#define LUMRA_CHANNEL_PLUGIN_IID "app.lumra.ChannelPlugin/1.0"
Q_DECLARE_INTERFACE(lumra::core::ChannelPlugin, LUMRA_CHANNEL_PLUGIN_IID)
