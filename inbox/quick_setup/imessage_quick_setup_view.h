#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "inbox/quick_setup/imessage_quick_setup_view_wm.h"

namespace lumra::inbox {

class PermissionCard;

// The iMessage step: the contacts, Messages folder and automation permission cards.
class ImessageQuickSetupView final : public QWidget {
 public:
  ImessageQuickSetupView(core::ChatModulesAggregator& aggregator, ContactsAccess& contacts,
                         std::function<void()> onImessageModuleReady, QWidget* parent = nullptr);

  ImessageQuickSetupViewWm& wm() { return _wm; }
  // The cards in order: contacts, Messages folder, automation.
  const std::vector<PermissionCard*>& cards() const { return _cards; }

 private:
  ImessageQuickSetupViewWm _wm;
  std::vector<PermissionCard*> _cards;
  std::vector<core::Subscription> _flags;
};

}  // namespace lumra::inbox
