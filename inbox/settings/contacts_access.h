#pragma once

#include <QCoroTask>
#include <QString>

namespace lumra::inbox {

// The address book as the iMessage permission views use it: its permission, and the import of
// its contacts into the people directory.
class ContactsAccess {
 public:
  static constexpr char kAuthorized[] = "authorized";

  virtual ~ContactsAccess() = default;
  // The address book's authorisation status; only "authorized" counts as granted.
  virtual QCoro::Task<QString> authorizationStatus() = 0;
  // Asks the user for the permission.
  virtual QCoro::Task<> requestPermission() = 0;
  // Imports the address book; without the permission it fails with "No permission to access
  // contacts", after opening the system's Contacts privacy pane when `directToSettings` is on.
  virtual QCoro::Task<> fetchDeviceContacts(bool directToSettings) = 0;
  // Reloads the people directory.
  virtual QCoro::Task<> fetchParticipants() = 0;
};

}  // namespace lumra::inbox
