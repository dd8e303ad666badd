#pragma once

#include "core/channel/channel_plugin.h"

namespace lumra::plugin {

// The plug-in behind the channel "trivane": Messages folder access and the actions that drive
// the Messages app. Holds nothing but the platform it was registered with; every call is
// served synchronously on the GUI thread, its pauses included, except "requestAccess", which
// answers when its panel closes.
class TrivanePlugin {
 public:
  static constexpr char kChannel[] = "trivane";

  explicit TrivanePlugin(const platform::PluginPlatform& platform) : _platform(platform) {}

  // Puts one plug-in on the registrar's messenger, as the channel's handler.
  static void registerWith(core::PluginRegistrar& registrar);

  void handle(const core::MethodCall& call, core::MethodResult result) const;

 private:
  const platform::PluginPlatform& _platform;
};

}  // namespace lumra::plugin
