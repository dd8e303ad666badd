/*
 * Brings a message up through its link and looks for the selected group in the window. The result
 * keeps Messages not running apart from nothing selected, which callers may treat differently.
 */
#include "plugin/opened_message.h"

#include "plugin/deeplink_service.h"
#include "plugin/element_finder.h"
#include "plugin/pause.h"

namespace lumra::plugin {

OpenedMessage openMessage(const platform::PluginPlatform& platform, const QString& guid) {
  DeeplinkService::openMessage(platform, guid);
  pause(std::chrono::milliseconds(100));
  const auto app = ElementFinder::getOpenedIMessageWindow(platform);
  if (!app) return {};
  return {.messagesRunning = true,
          .selected = ElementFinder::findElement(platform, *app, QStringLiteral("AXGroup"),
                                                 std::nullopt, true)};
}

}  // namespace lumra::plugin
