/*
 * Keeps the address book in one JSON object with a permission name and an array of contacts.
 * Nothing is cached: read() parses the whole file, a change is made on that copy, and write() puts
 * the whole object back. The asynchronous contact calls work without suspending and check the
 * permission first: reads answer empty without it, insert and update throw. putContact(),
 * contacts() and setPermission() work on the file without that check.
 */
#include "platform/address_book/json_file_address_book.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUuid>
#include <algorithm>
#include <stdexcept>

namespace lumra::platform {

namespace {

// Indexed by the numeric value of Permission, as is the array below, so the order of all three has
// to match: 1 is granted here and authorized there.
constexpr const char* kPermissionNames[] = {"notDetermined", "granted", "denied"};
// The same, as the system reports them.
constexpr const char* kAuthorizationStatuses[] = {"notDetermined", "authorized", "denied"};

// JSON has no binary type, so the photo is stored as Base64 text; an empty photo becomes an empty
// string.
QJsonObject toJson(const AddressBookContact& contact) {
  QJsonArray phones;
  for (const auto& phone : contact.phones) {
    phones.append(QJsonObject{{"number", phone.number},
                              {"normalizedNumber", phone.normalizedNumber},
                              {"label", phone.label},
                              {"customLabel", phone.customLabel},
                              {"isPrimary", phone.isPrimary}});
  }
  return {{"id", contact.id},
          {"displayName", contact.displayName},
          {"givenName", contact.givenName},
          {"familyName", contact.familyName},
          {"phones", phones},
          {"emails", QJsonArray::fromStringList(contact.emails)},
          {"photo", QString::fromLatin1(contact.photo.toBase64())}};
}

// Missing keys and values of another type turn into empty strings, empty lists or false, so a
// sparse hand-written contact still loads.
AddressBookContact fromJson(const QJsonObject& json) {
  AddressBookContact contact{
      .id = json["id"].toString(),
      .displayName = json["displayName"].toString(),
      .givenName = json["givenName"].toString(),
      .familyName = json["familyName"].toString(),
      .phones = {},
      .emails = {},
      .photo = QByteArray::fromBase64(json["photo"].toString().toLatin1()),
  };
  for (const auto& value : json["phones"].toArray()) {
    const auto phone = value.toObject();
    contact.phones.push_back({phone["number"].toString(), phone["normalizedNumber"].toString(),
                              phone["label"].toString(), phone["customLabel"].toString(),
                              phone["isPrimary"].toBool()});
  }
  for (const auto& email : json["emails"].toArray()) contact.emails.append(email.toString());
  return contact;
}

// Replaces the contact with the same id, or appends it; false when `mustExist` and none has it.
bool store(QJsonObject& book, const AddressBookContact& contact, bool mustExist) {
  // toArray() gives a separate array, so edits reach the book only through the assignment at the
  // end.
  QJsonArray contacts = book["contacts"].toArray();
  const auto it = std::find_if(contacts.begin(), contacts.end(), [&](const QJsonValue& value) {
    return value.toObject()["id"].toString() == contact.id;
  });
  if (it != contacts.end()) {
    *it = toJson(contact);
  } else if (mustExist) {
    return false;
  } else {
    contacts.append(toJson(contact));
  }
  book["contacts"] = contacts;
  return true;
}

}  // namespace

std::unique_ptr<AddressBook> AddressBook::create(const QString& supportFolder) {
  return std::make_unique<JsonFileAddressBook>(
      QDir(supportFolder).filePath(JsonFileAddressBook::kFileName));
}

QJsonObject JsonFileAddressBook::read() const {
  QFile file(_path);
  // No file yet means an empty book, and the first write() creates it. A file that exists but
  // cannot be read or parsed throws, so a damaged file is not taken for an empty one and
  // overwritten.
  if (!file.exists()) return {};
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("Cannot read the address book: " + file.errorString().toStdString());
  QJsonParseError error;
  const auto document = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject())
    throw std::runtime_error("The address book file is not a JSON object");
  return document.object();
}

void JsonFileAddressBook::write(const QJsonObject& book) const {
  QDir().mkpath(QFileInfo(_path).path());
  // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
  // write leaves the previous book in place.
  QSaveFile file(_path);
  if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(book).toJson()) < 0 ||
      !file.commit()) {
    throw std::runtime_error("Cannot write the address book: " + file.errorString().toStdString());
  }
}

JsonFileAddressBook::Permission JsonFileAddressBook::permission() const {
  const QString name = read()["permission"].toString();
  for (int i = 0; i < 3; ++i) {
    if (name == QLatin1String(kPermissionNames[i])) return static_cast<Permission>(i);
  }
  // A missing file, a missing key or an unknown name ends here.
  return Permission::notDetermined;
}

void JsonFileAddressBook::setPermission(Permission permission) {
  QJsonObject book = read();
  book["permission"] = kPermissionNames[static_cast<int>(permission)];
  write(book);
}

void JsonFileAddressBook::requireGranted() const {
  if (permission() != Permission::granted)
    throw std::runtime_error("The address book is not accessible");
}

void JsonFileAddressBook::putContact(const AddressBookContact& contact) {
  QJsonObject book = read();
  store(book, contact, false);
  write(book);
}

std::vector<AddressBookContact> JsonFileAddressBook::contacts() const {
  std::vector<AddressBookContact> contacts;
  for (const auto& value : read()["contacts"].toArray())
    contacts.push_back(fromJson(value.toObject()));
  return contacts;
}

QCoro::Task<QString> JsonFileAddressBook::authorizationStatus() {
  co_return QString::fromLatin1(kAuthorizationStatuses[static_cast<int>(permission())]);
}

QCoro::Task<bool> JsonFileAddressBook::requestPermission() {
  // Only an undecided permission changes; a denied one stays denied and the answer is false.
  if (permission() == Permission::notDetermined) setPermission(Permission::granted);
  co_return permission() == Permission::granted;
}

QCoro::Task<std::vector<AddressBookContact>> JsonFileAddressBook::getContacts() {
  if (permission() != Permission::granted) co_return std::vector<AddressBookContact>{};
  co_return contacts();
}

QCoro::Task<std::optional<AddressBookContact>> JsonFileAddressBook::getContact(QString id) {
  if (permission() != Permission::granted) co_return std::nullopt;
  for (auto& contact : contacts()) {
    if (contact.id == id) co_return std::move(contact);
  }
  co_return std::nullopt;
}

QCoro::Task<AddressBookContact> JsonFileAddressBook::insertContact(AddressBookContact contact) {
  requireGranted();
  // A fresh UUID replaces the id the caller passed, so store() appends instead of replacing an
  // existing contact.
  contact.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  putContact(contact);
  co_return contact;
}

QCoro::Task<AddressBookContact> JsonFileAddressBook::updateContact(AddressBookContact contact) {
  requireGranted();
  QJsonObject book = read();
  // Thrown before write(), so the file stays as it was. On a match the whole record is replaced:
  // fields left empty in the argument end up empty in the file.
  if (!store(book, contact, true)) throw std::runtime_error("The contact does not exist");
  write(book);
  co_return contact;
}

}  // namespace lumra::platform
