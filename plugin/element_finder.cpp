/*
 * Searches the accessibility tree of the Messages app and triggers actions on its elements. The
 * application element is the root, findElement walks down from a given element through AXChildren,
 * and findPopupMenu joins the two. The searches treat a failed read as a missing value and report
 * a miss as nullopt, while performAction throws ActionError. No element is cached, so one found
 * earlier may be gone by the time it is used.
 */
#include "plugin/element_finder.h"

#include <cstdio>

#include "plugin/action_errors.h"

namespace lumra::plugin {

namespace {

using platform::AXElementRef;

// A failed read and a value of another type both give nullopt, so an unreadable attribute fails to
// match instead of ending the search.
std::optional<QString> readText(platform::Accessibility& ax, const AXElementRef& element,
                                const QString& attribute) {
  const auto read = ax.copyAttributeValue(element, attribute);
  if (read.error != platform::ax_error::success) return std::nullopt;
  if (const auto* text = std::get_if<QString>(&read.value)) return *text;
  return std::nullopt;
}

std::optional<std::vector<AXElementRef>> readElements(platform::Accessibility& ax,
                                                      const AXElementRef& element,
                                                      const QString& attribute) {
  const auto read = ax.copyAttributeValue(element, attribute);
  if (read.error != platform::ax_error::success) return std::nullopt;
  if (const auto* list = std::get_if<std::vector<AXElementRef>>(&read.value)) return *list;
  return std::nullopt;
}

// An element without a readable boolean AXSelected counts as unselected, so a search with
// `selected` false accepts it too.
bool isSelected(platform::Accessibility& ax, const AXElementRef& element) {
  const auto read = ax.copyAttributeValue(element, QStringLiteral("AXSelected"));
  if (read.error != platform::ax_error::success) return false;
  const auto* value = std::get_if<bool>(&read.value);
  return value && *value;
}

// Flushed at once because stdout is buffered when it is not a terminal, and the line would
// otherwise arrive late.
void print(const QString& line) {
  std::printf("%s\n", qPrintable(line));
  std::fflush(stdout);
}

}  // namespace

std::optional<AXElementRef> ElementFinder::getOpenedIMessageWindow(
    const platform::PluginPlatform& platform) {
  for (const auto& app : platform.workspace.runningApplications()) {
    if (app.bundleIdentifier == QLatin1String(kMessagesBundleId))
      return platform.accessibility.applicationElement(app.processIdentifier);
  }
  return std::nullopt;
}

std::optional<AXElementRef> ElementFinder::findElement(const platform::PluginPlatform& platform,
                                                       const AXElementRef& element,
                                                       const std::optional<QString>& role,
                                                       const std::optional<QString>& description,
                                                       std::optional<bool> selected, int maxDepth,
                                                       int currentDepth) {
  // The starting element has depth 0, so with the default limit of 10 an element ten levels down
  // is still tested and the call for depth 11 returns at once.
  if (currentDepth > maxDepth) return std::nullopt;
  auto& ax = platform.accessibility;
  // The starting element is never a result and is exempt from the "Conversations" skip. With no
  // criteria at all nothing is tested, and the walk ends in nullopt.
  if (currentDepth != 0 && (role || description || selected)) {
    const auto elementRole = readText(ax, element, QStringLiteral("AXRole"));
    const auto elementDescription = readText(ax, element, QStringLiteral("AXDescription"));
    // The conversation list holds look-alikes of everything the actions look for.
    if (elementDescription == QLatin1String("Conversations")) return std::nullopt;
    const bool roleMatches = !role || elementRole == *role;
    // An element without a description fails whenever one is asked for. Asking for "react" accepts
    // "Add Reaction", since both sides are lowered before the comparison.
    const bool descriptionMatches =
        !description ||
        (elementDescription && (*elementDescription == *description ||
                                elementDescription->toLower().contains(description->toLower())));
    const bool selectedMatches = !selected || isSelected(ax, element) == *selected;
    if (roleMatches && descriptionMatches && selectedMatches) return element;
  }
  const auto children = readElements(ax, element, QStringLiteral("AXChildren"));
  // A leaf or a failed read ends only this branch; the caller's loop goes on with the next
  // sibling.
  if (!children) return std::nullopt;
  for (const auto& child : *children) {
    if (auto found = findElement(platform, child, role, description, selected, maxDepth,
                                 currentDepth + 1))
      return found;
  }
  return std::nullopt;
}

std::optional<AXElementRef> ElementFinder::findPopupMenu(const platform::PluginPlatform& platform) {
  const auto app = getOpenedIMessageWindow(platform);
  if (!app) return std::nullopt;
  const QString menuRole = QStringLiteral("AXMenu");
  // The windows are checked separately because findElement follows only AXChildren and would miss
  // a menu listed under AXWindows alone.
  if (const auto windows = readElements(platform.accessibility, *app, QStringLiteral("AXWindows"))) {
    for (const auto& window : *windows) {
      if (readText(platform.accessibility, window, QStringLiteral("AXRole")) == menuRole)
        return window;
    }
  }
  return findElement(platform, *app, menuRole, std::nullopt, std::nullopt);
}

void ElementFinder::performAction(const platform::PluginPlatform& platform,
                                  const AXElementRef& element, const QString& actionName) {
  const auto actions = platform.accessibility.copyActionNames(element);
  // The names are optional besides the error code, so both are checked before the list is
  // dereferenced.
  if (actions.error != platform::ax_error::success || !actions.names)
    throw ActionError(QStringLiteral("Failed to get element actions: ") +
                      QString::number(actions.error));
  // Unlike the description match, this one is case-sensitive: "react" picks "Add reaction" but not
  // "React". Among several matches the element's own order decides.
  const auto chosen = std::find_if(actions.names->begin(), actions.names->end(),
                                   [&](const QString& name) { return name.contains(actionName); });
  if (chosen == actions.names->end())
    throw ActionError(QStringLiteral("No action containing ") + actionName +
                      QStringLiteral(" found"));
  print(QStringLiteral("Performing action: ") + *chosen);
  // The element is given the full name it listed, not the fragment that was searched for.
  const int error = platform.accessibility.performAction(element, *chosen);
  if (error != platform::ax_error::success)
    throw ActionError(QStringLiteral("Failed to perform emoji action: ") + QString::number(error));
  print(QStringLiteral("Successfully performed action: ") + *chosen);
}

}  // namespace lumra::plugin
