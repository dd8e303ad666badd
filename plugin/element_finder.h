#pragma once

#include <QString>
#include <optional>

#include "platform/plugin_platform.h"

namespace lumra::plugin {

// Finds and operates elements of the Messages app's window. Every call reads the live tree.
class ElementFinder {
 public:
  static constexpr char kMessagesBundleId[] = "com.apple.MobileSMS";
  static constexpr int kMaxDepth = 10;

  ElementFinder() = delete;

  // The Messages application's element (the root of its tree), when it runs.
  static std::optional<platform::AXElementRef> getOpenedIMessageWindow(
      const platform::PluginPlatform& platform);

  // The first element below `element` (depth first, each before its children) down to
  // `maxDepth` whose role equals `role`, whose description equals or, ignoring case, contains
  // `description`, and whose selected state is `selected`; the criteria not given pass. The
  // subtree described "Conversations" is skipped whole.
  static std::optional<platform::AXElementRef> findElement(
      const platform::PluginPlatform& platform, const platform::AXElementRef& element,
      const std::optional<QString>& role, const std::optional<QString>& description,
      std::optional<bool> selected, int maxDepth = kMaxDepth, int currentDepth = 0);

  // An open pop-up menu of the Messages app: one of its windows, else one in its tree.
  static std::optional<platform::AXElementRef> findPopupMenu(
      const platform::PluginPlatform& platform);

  // Performs the first of the element's actions whose name contains `actionName`.
  // Throws ActionError.
  static void performAction(const platform::PluginPlatform& platform,
                            const platform::AXElementRef& element, const QString& actionName);
};

}  // namespace lumra::plugin
