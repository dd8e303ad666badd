#pragma once

#include <functional>
#include <memory>

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/chat_module/imessage_setup.h"
#include "core/observable.h"
#include "inbox/settings/contacts_access.h"

namespace lumra::inbox {

// The iMessage step of the first-run screen: the address book, the Messages folder and the
// automation permission. The Messages folder alone decides readiness: once granted, the
// waiting iMessage module is released and the step reports ready. GUI thread only.
class ImessageQuickSetupViewWm {
 public:
  ImessageQuickSetupViewWm(core::ChatModulesAggregator& aggregator, ContactsAccess& contacts,
                           std::function<void()> onImessageModuleReady);
  ~ImessageQuickSetupViewWm();

  // Checks the address book and earlier folder access, neither waiting for the other.
  void init();

  core::ValueNotifier<bool>& contactsGranted() { return _contacts; }
  core::ValueNotifier<bool>& messagesFolderGranted() { return _messagesFolder; }
  core::ValueNotifier<bool>& automationGranted() { return _automation; }

  QCoro::Task<> requestContactsPermission();
  QCoro::Task<> requestMessagesDbPathAccess();
  QCoro::Task<> requestAccessibilityPermission();

 private:
  // The import goes on when the screen closes meanwhile (the address book outlives it); the
  // screen is reached only through `alive`.
  static QCoro::Task<> importContacts(ImessageQuickSetupViewWm* self,
                                      std::weak_ptr<const bool> alive, ContactsAccess& contacts);
  QCoro::Task<> checkContacts();
  QCoro::Task<> checkMessagesFolder();
  void readyCheck();

  ContactsAccess& _contactsAccess;
  // Null when the build has no iMessage module.
  core::IMessageSetup* _imessageModule = nullptr;
  std::function<void()> _onImessageModuleReady;
  core::ValueNotifier<bool> _contacts{false};
  core::ValueNotifier<bool> _messagesFolder{false};
  core::ValueNotifier<bool> _automation{false};
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::inbox
