#pragma once

#include "platform/messages_app/accessibility.h"
#include "platform/messages_app/key_events.h"
#include "platform/messages_app/workspace.h"

namespace lumra::platform {

// This machine as the plug-in sees it: no Messages app runs, no application claims its links,
// nothing can be read through Accessibility and no key event can be made.
class AbsentMessagesApp final : public Workspace, public Accessibility, public KeyEvents {
 public:
  std::vector<RunningApplication> runningApplications() override { return {}; }
  std::optional<QString> frontmostApplication() override { return std::nullopt; }
  bool openUrl(const QUrl&) override { return false; }

  AXElementRef applicationElement(qint64 processIdentifier) override {
    return {QString::number(processIdentifier)};
  }
  AXAttributeRead copyAttributeValue(const AXElementRef&, const QString&) override {
    return {ax_error::cannotComplete};
  }
  AXActionNames copyActionNames(const AXElementRef&) override { return {ax_error::cannotComplete}; }
  int performAction(const AXElementRef&, const QString&) override {
    return ax_error::cannotComplete;
  }
  int setAttributeValue(const AXElementRef&, const QString&, const AXValue&) override {
    return ax_error::cannotComplete;
  }

  std::optional<KeyboardEvent> createKeyboardEvent(quint16, bool) override { return std::nullopt; }
  void post(const KeyboardEvent&) override {}
};

}  // namespace lumra::platform
