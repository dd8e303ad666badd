/*
 * Answers Accessibility reads and actions from a tree of SimulatedElement values held in memory.
 * Reads and actions first look the element up by id through findSimulatedElement and then answer
 * from its fields. An unknown element gives a different error from an attribute or action that the
 * element lacks, so callers can tell them apart.
 */
#include "testing/simulated_messages/element_tree.h"

namespace lumra::testing {

namespace {
constexpr int kInvalidElement = -25202;
}  // namespace

// Searches depth first, a parent before its children, so the first match in that order wins when
// ids repeat. The pointer leads into root and is good only while that tree lives unchanged.
const SimulatedElement* findSimulatedElement(const SimulatedElement& root, const QString& id) {
  if (root.id == id) return &root;
  for (const auto& child : root.children) {
    if (const auto* found = findSimulatedElement(child, id)) return found;
  }
  return nullptr;
}

platform::AXAttributeRead readSimulatedAttribute(const SimulatedElement& root,
                                                 const platform::AXElementRef& ref,
                                                 const QString& attribute) {
  const auto* element = findSimulatedElement(root, ref.id);
  if (!element) return {kInvalidElement};
  auto elements = [](const std::vector<SimulatedElement>& list, bool windowsOnly) {
    std::vector<platform::AXElementRef> refs;
    for (const auto& child : list) {
      if (!windowsOnly || child.window) refs.push_back({child.id});
    }
    return refs;
  };
  if (attribute == QLatin1String("AXRole")) return {.value = element->role};
  // An empty optional fails its condition and falls through to attributeUnsupported below.
  if (attribute == QLatin1String("AXDescription") && element->description)
    return {.value = *element->description};
  if (attribute == QLatin1String("AXSelected") && element->selected)
    return {.value = *element->selected};
  if (attribute == QLatin1String("AXValue") && element->value) return {.value = *element->value};
  if (attribute == QLatin1String("AXChildren")) return {.value = elements(element->children, false)};
  // Compares addresses, so only the root itself lists windows. With one window among two children,
  // AXWindows gives one reference and AXChildren two.
  if (attribute == QLatin1String("AXWindows") && &root == element)
    return {.value = elements(element->children, true)};
  return {platform::ax_error::attributeUnsupported};
}

platform::AXActionNames readSimulatedActions(const SimulatedElement& root,
                                             const platform::AXElementRef& ref) {
  const auto* element = findSimulatedElement(root, ref.id);
  if (!element) return {kInvalidElement};
  return {.names = element->actions};
}

int StaticTreeAccessibility::performAction(const platform::AXElementRef& element,
                                           const QString& action) {
  const auto* found = findSimulatedElement(_root, element.id);
  if (!found) return kInvalidElement;
  if (!found->actions.contains(action)) return platform::ax_error::actionUnsupported;
  // Reached only by supported actions, so refused ones leave no trace.
  _performed << element.id + QLatin1Char(' ') + action;
  return platform::ax_error::success;
}

}  // namespace lumra::testing
