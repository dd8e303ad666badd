#pragma once

#include <QJsonObject>

#include "platform/address_book/address_book.h"

namespace lumra::platform {

// Linux stand-in: the address book is a JSON file (contacts and the permission status), read
// on every call, so the local run can edit it by hand and tests can set the permission. An
// undecided permission is granted on request, as a user would in the system dialog.
class JsonFileAddressBook final : public AddressBook {
 public:
  enum class Permission { notDetermined, granted, denied };
  static constexpr char kFileName[] = "address_book.json";

  explicit JsonFileAddressBook(QString path) : _path(std::move(path)) {}

  QCoro::Task<QString> authorizationStatus() override;
  QCoro::Task<bool> requestPermission() override;
  QCoro::Task<std::vector<AddressBookContact>> getContacts() override;
  QCoro::Task<std::optional<AddressBookContact>> getContact(QString id) override;
  QCoro::Task<AddressBookContact> insertContact(AddressBookContact contact) override;
  QCoro::Task<AddressBookContact> updateContact(AddressBookContact contact) override;

  Permission permission() const;
  void setPermission(Permission permission);
  // Adds the contact with its own id, or replaces the one with that id; no permission needed.
  void putContact(const AddressBookContact& contact);
  std::vector<AddressBookContact> contacts() const;

 private:
  QJsonObject read() const;
  void write(const QJsonObject& book) const;
  void requireGranted() const;

  QString _path;
};

}  // namespace lumra::platform
