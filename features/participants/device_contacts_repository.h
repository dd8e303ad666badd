#pragma once

#include <QDir>
#include <QHash>
#include <memory>

#include "core/completer.h"
#include "core/errors.h"
#include "core/logging/app_logger.h"
#include "features/participants/contacts_ds.h"
#include "platform/address_book/address_book.h"
#include "platform/url_opener/url_opener.h"

namespace lumra::features {

// The address book refused access.
class ContactsPermissionError : public core::Error {
 public:
  ContactsPermissionError() : core::Error("No permission to access contacts") {}
};

// The address book as the app sees it: its permission, a local mirror of every contact in the
// app database, look-ups in that mirror, and contacts created or renamed when the user names a
// person. Photos are files in "contacts_avatars" of the support folder. GUI thread only.
class DeviceContactsRepository {
 public:
  static constexpr char kAvatarsFolder[] = "contacts_avatars";
  static constexpr char kPrivacySettingsPage[] =
      "x-apple.systempreferences:com.apple.preference.security?Privacy_Contacts";

  DeviceContactsRepository(QString applicationSupportDirectory, std::unique_ptr<ContactsDs> ds,
                           core::AppLogger& logger, platform::AddressBook& addressBook,
                           platform::UrlOpener& urlOpener);

  // Imports the address book once, whatever comes of it; look-ups wait for this.
  QCoro::Task<> init();
  // Asks for access and mirrors every contact. ContactsPermissionError when refused, after
  // opening the privacy settings when `directToSettings`.
  QCoro::Task<> fetchDeviceContacts(bool directToSettings = false);
  // The contact matching the name, else one of the phones, else one of the e-mails.
  QCoro::Task<std::optional<ContactEntity>> getContactByQuery(QString displayName,
                                                              QStringList emails,
                                                              QStringList phones);
  // The address book's current state of that contact; none when it is gone.
  QCoro::Task<std::optional<ContactEntity>> getContactByContactId(QString contactId);
  // The new contact; none when the address book refused it (logged).
  QCoro::Task<std::optional<ContactEntity>> createContact(QString displayName, QStringList phones);
  // Renames the contact; never fails (failures are logged).
  QCoro::Task<> updateContact(QString contactId, QString displayName);

  // Where a contact's photo is kept: one file per id, always inside the avatars folder.
  QString avatarPath(const QString& contactId) const;

 private:
  QCoro::Task<std::optional<ContactEntity>> getContactBySingleQuery(QString query);
  QCoro::Task<ContactEntity> saveConverted(platform::AddressBookContact contact);
  ContactEntity convertContact(const platform::AddressBookContact& contact);

  QDir _avatars;
  std::unique_ptr<ContactsDs> _ds;
  core::AppLogger& _logger;
  platform::AddressBook& _addressBook;
  platform::UrlOpener& _urlOpener;
  // Hits of single-text look-ups, by the query text.
  QHash<QString, ContactEntity> _cache;
  core::Completer<> _ready;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::features
