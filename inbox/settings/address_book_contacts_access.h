#pragma once

#include "features/participants/device_contacts_repository.h"
#include "features/participants/participants_repository.h"
#include "inbox/settings/contacts_access.h"
#include "platform/address_book/address_book.h"

namespace lumra::inbox {

// The views' address book: its permission straight from the system, the import through the
// mirror and the reload through the people directory.
class AddressBookContactsAccess final : public ContactsAccess {
 public:
  AddressBookContactsAccess(platform::AddressBook& addressBook,
                            features::DeviceContactsRepository& deviceContacts,
                            features::ParticipantsRepository& participants)
      : _addressBook(addressBook), _deviceContacts(deviceContacts), _participants(participants) {}

  QCoro::Task<QString> authorizationStatus() override;
  QCoro::Task<> requestPermission() override;
  QCoro::Task<> fetchDeviceContacts(bool directToSettings) override;
  QCoro::Task<> fetchParticipants() override;

 private:
  platform::AddressBook& _addressBook;
  features::DeviceContactsRepository& _deviceContacts;
  features::ParticipantsRepository& _participants;
};

}  // namespace lumra::inbox
