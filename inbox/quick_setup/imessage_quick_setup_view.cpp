#include "inbox/quick_setup/imessage_quick_setup_view.h"

#include <QVBoxLayout>

#include "core/fire_and_forget.h"
#include "inbox/quick_setup/permission_card.h"

namespace lumra::inbox {

namespace {

constexpr int kCardSpacing = 8;

struct CardSpec {
  const char* title;
  const char* description;
  core::ValueNotifier<bool>& (ImessageQuickSetupViewWm::*flag)();
  QCoro::Task<> (ImessageQuickSetupViewWm::*action)();
};

}  // namespace

ImessageQuickSetupView::ImessageQuickSetupView(core::ChatModulesAggregator& aggregator,
                                               ContactsAccess& contacts,
                                               std::function<void()> onImessageModuleReady,
                                               QWidget* parent)
    : QWidget(parent), _wm(aggregator, contacts, std::move(onImessageModuleReady)) {
  const CardSpec specs[] = {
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
  for (const auto& spec : specs) {
    auto* card = new PermissionCard(
        QString::fromUtf8(spec.title), QString::fromUtf8(spec.description),
        [this, action = spec.action] {
          core::fireAndForget((_wm.*action)(), "ImessageQuickSetupView");
        },
        this);
    auto& flag = (_wm.*spec.flag)();
    _flags.push_back(flag.listen([card](bool granted) { card->setGranted(granted); }));
    card->setGranted(flag.value());
    _cards.push_back(card);
    column->addWidget(card);
  }
  _wm.init();
}

}  // namespace lumra::inbox
