#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/messages_app/accessibility.h"

namespace lumra::testing {

// One element of a simulated window, with the attributes the plug-in reads.
struct SimulatedElement {
  QString id{};
  QString role{};
  std::optional<QString> description{};
  std::optional<bool> selected{};  // none: no "AXSelected" attribute
  std::optional<QString> value{};
  QStringList actions{};
  bool window = false;  // listed in the application's "AXWindows"
  std::vector<SimulatedElement> children{};
};

// The element with `id` in the tree under `root`, or none.
const SimulatedElement* findSimulatedElement(const SimulatedElement& root, const QString& id);

// The Accessibility reads answered from a tree, as the platform answers them: an element that is
// not in it reads as invalid, an attribute it does not have as unsupported.
platform::AXAttributeRead readSimulatedAttribute(const SimulatedElement& root,
                                                 const platform::AXElementRef& element,
                                                 const QString& attribute);
platform::AXActionNames readSimulatedActions(const SimulatedElement& root,
                                             const platform::AXElementRef& element);

// An application whose tree never changes; performed actions are kept in order.
class StaticTreeAccessibility final : public platform::Accessibility {
 public:
  explicit StaticTreeAccessibility(SimulatedElement root) : _root(std::move(root)) {}

  platform::AXElementRef applicationElement(qint64) override { return {_root.id}; }
  platform::AXAttributeRead copyAttributeValue(const platform::AXElementRef& element,
                                               const QString& attribute) override {
    return readSimulatedAttribute(_root, element, attribute);
  }
  platform::AXActionNames copyActionNames(const platform::AXElementRef& element) override {
    return readSimulatedActions(_root, element);
  }
  int performAction(const platform::AXElementRef& element, const QString& action) override;
  int setAttributeValue(const platform::AXElementRef&, const QString&,
                        const platform::AXValue&) override {
    return platform::ax_error::attributeUnsupported;
  }

  // "<element id> <action>" for every action performed.
  const QStringList& performed() const { return _performed; }

 private:
  SimulatedElement _root;
  QStringList _performed;
};

}  // namespace lumra::testing
