#pragma once

#include "plugin/element_finder.h"

namespace lumra::plugin {

// The message that an opened message link selected.
inline std::optional<platform::AXElementRef> findSelectedMessage(
    const platform::PluginPlatform& platform, const platform::AXElementRef& app) {
  return ElementFinder::findElement(platform, app, QStringLiteral("AXGroup"), std::nullopt, true);
}

}  // namespace lumra::plugin
