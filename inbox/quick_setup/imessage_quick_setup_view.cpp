/*
 * Builds a column of cards, one per permission, wired to the view model `_wm`. Each table row
 * pairs the card's texts with two member functions: one yields the flag the card shows, the other
 * starts the request. The card's state comes back through the flag's listener, not from the
 * request itself.
 */
#include "inbox/quick_setup/imessage_quick_setup_view.h"

#include <QVBoxLayout>

#include "core/fire_and_forget.h"
#include "inbox/quick_setup/permission_card.h"

namespace lumra::inbox {

namespace {

constexpr int kCardSpacing = 8;

// One permission the iMessage module needs: its card's texts, its state and how to ask for it.
struct PermissionEntry {
  const char* title;
  const char* description;
  // Pointers to members, so the table can name the functions without an object; the constructor
  // applies them to `_wm`.
  core::ValueNotifier<bool>& (ImessageQuickSetupViewWm::*flag)();
  QCoro::Task<> (ImessageQuickSetupViewWm::*action)();
};

}  // namespace

ImessageQuickSetupView::ImessageQuickSetupView(core::ChatModulesAggregator& aggregator,
                                               ContactsAccess& contacts,
                                               std::function<void()> onImessageModuleReady,
                                               QWidget* parent)
    : QWidget(parent), _wm(aggregator, contacts, std::move(onImessageModuleReady)) {
  const PermissionEntry permissions[] = {
      {"Contacts Permission", "Required to show and edit contact names in Lumra",
       &ImessageQuickSetupViewWm::contactsGranted,
       &ImessageQuickSetupViewWm::requestContactsPermission},
      {"Messages Permission (chat.db)", "Required to read messages on device",
       &ImessageQuickSetupViewWm::messagesFolderGranted,
       &ImessageQuickSetupViewWm::requestMessagesDbPathAccess},
      {"Accessibility Permission", "Required for some imessage features like reactions",
       &ImessageQuickSetupViewWm::automationGranted,
       &ImessageQuickSetupViewWm::requestAccessibilityPermission},
  };
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kCardSpacing);
  for (const auto& permission : permissions) {
    // The callback copies `action`, because the `permissions` array is gone once the constructor
    // returns.
    auto* card = new PermissionCard(
        QString::fromUtf8(permission.title), QString::fromUtf8(permission.description),
        [this, action = permission.action] {
          core::fireAndForget((_wm.*action)(), "ImessageQuickSetupView");
        },
        this);
    auto& flag = (_wm.*permission.flag)();
    _flags.push_back(flag.listen([card](bool granted) { card->setGranted(granted); }));
    // Shows the flag's present value at once, without waiting for a change.
    card->setGranted(flag.value());
    _cards.push_back(card);
    column->addWidget(card);
  }
  // Comes last, when the listeners are attached, so a flag that changes from here on reaches its
  // card.
  _wm.init();
}

}  // namespace lumra::inbox
