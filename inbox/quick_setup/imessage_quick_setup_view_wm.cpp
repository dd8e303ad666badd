/*
 * Runs the permission checks and requests of the iMessage step as coroutines and publishes their
 * results in the flags that the cards can watch. The methods that touch this object after a
 * co_await hold a weak_ptr to _alive, taken before they suspend, and stop on resuming if it has
 * expired, since the object may be gone by then. Results then pass through readyCheck, which
 * releases the module and reports to the owner.
 */
#include "inbox/quick_setup/imessage_quick_setup_view_wm.h"

#include "core/fire_and_forget.h"

namespace lumra::inbox {

ImessageQuickSetupViewWm::ImessageQuickSetupViewWm(core::ChatModulesAggregator& aggregator,
                                                   ContactsAccess& contacts,
                                                   std::function<void()> onImessageModuleReady)
    : _contactsAccess(contacts), _onImessageModuleReady(std::move(onImessageModuleReady)) {
  try {
    // getModule throws when the module is not registered; the pointer then stays null, and the
    // methods that use the module return early.
    _imessageModule = &aggregator.getModule<core::IMessageSetup>();
  } catch (const core::NotFoundError&) {
  }
}

ImessageQuickSetupViewWm::~ImessageQuickSetupViewWm() = default;

void ImessageQuickSetupViewWm::init() {
  core::fireAndForget(checkContacts(), "ImessageQuickSetupViewWm.checkContacts");
  core::fireAndForget(checkMessagesFolder(), "ImessageQuickSetupViewWm.checkMessagesFolder");
}

QCoro::Task<> ImessageQuickSetupViewWm::checkContacts() {
  std::weak_ptr<const bool> alive = _alive;
  const QString status = co_await _contactsAccess.authorizationStatus();
  if (alive.expired()) co_return;
  _contacts.set(status == QLatin1String(ContactsAccess::kAuthorized));
  readyCheck();
}

QCoro::Task<> ImessageQuickSetupViewWm::checkMessagesFolder() {
  if (!_imessageModule) co_return;
  std::weak_ptr<const bool> alive = _alive;
  const bool granted = co_await _imessageModule->hasMessagesDbPathAccess();
  if (alive.expired()) co_return;
  _messagesFolder.set(granted);
  readyCheck();
}

QCoro::Task<> ImessageQuickSetupViewWm::requestContactsPermission() {
  // Not a coroutine itself: it hands over everything the import needs, so the import can outlast
  // this object.
  return importContacts(this, _alive, _contactsAccess);
}

QCoro::Task<> ImessageQuickSetupViewWm::importContacts(ImessageQuickSetupViewWm* self,
                                                       std::weak_ptr<const bool> alive,
                                                       ContactsAccess& contacts) {
  bool imported = false;
  try {
    co_await contacts.requestPermission();
    co_await contacts.fetchDeviceContacts(true);
    co_await contacts.fetchParticipants();
    // Reached only if all three steps finish; an exception in any of them leaves imported false,
    // and the card shows as not granted.
    imported = true;
  } catch (const std::exception&) {
  }
  // self may dangle until this test has passed.
  if (alive.expired()) co_return;
  self->_contacts.set(imported);
  if (imported) self->readyCheck();
}

QCoro::Task<> ImessageQuickSetupViewWm::requestMessagesDbPathAccess() {
  if (!_imessageModule) co_return;
  std::weak_ptr<const bool> alive = _alive;
  const bool granted = co_await _imessageModule->requestMessagesDbPathAccess();
  if (alive.expired()) co_return;
  _messagesFolder.set(granted);
  readyCheck();
}

QCoro::Task<> ImessageQuickSetupViewWm::requestAccessibilityPermission() {
  if (!_imessageModule) co_return;
  std::weak_ptr<const bool> alive = _alive;
  bool granted = false;
  try {
    granted = co_await _imessageModule->hasAccessibilityPermission();
  } catch (const std::exception&) {
    // The test could not run at all: the card stays as it was.
    co_return;
  }
  if (alive.expired()) co_return;
  _automation.set(granted);
  readyCheck();
}

// Runs after contacts and automation results too, so with the folder already granted the module is
// marked and the callback called again; both must accept repeated calls.
void ImessageQuickSetupViewWm::readyCheck() {
  if (!_messagesFolder.value() || !_imessageModule) return;
  _imessageModule->markModuleAsReadyToInit();
  if (_onImessageModuleReady) _onImessageModuleReady();
}

}  // namespace lumra::inbox
