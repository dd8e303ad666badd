/*
 * Copies the platform address book into the app's contact store and answers look-ups from that
 * store. init() runs the import and then releases the look-ups, which wait on _ready; hits are
 * kept in _cache. Reading by id, creating and renaming go to the address book itself, and what a
 * creation or rename returns is written to the store as well. Coroutines that touch members after
 * a suspension first check a weak copy of _alive, as the repository may be gone by then.
 */
#include "features/participants/device_contacts_repository.h"

#include <QCryptographicHash>
#include <QFile>
#include <QUrl>

#include "core/await_all.h"
#include "core/require_alive.h"

namespace lumra::features {

namespace {

// Names this repository in the failure of a call it did not outlive.
constexpr char kContactsName[] = "DeviceContactsRepository";

// Given name the first word, family name the second (further words stay out).
void setStructuredName(platform::AddressBookContact& contact, const QString& displayName) {
  // The display name keeps the full text while the parts may drop some: "Ann Mary Lee" gives "Ann"
  // and "Mary". value() answers an empty text for a missing index, so "Ann" alone gets an empty
  // family name, which on a rename replaces the old one.
  const QStringList parts = displayName.split(u' ');
  contact.displayName = displayName;
  contact.givenName = parts.value(0);
  contact.familyName = parts.value(1);
}

}  // namespace

DeviceContactsRepository::DeviceContactsRepository(QString applicationSupportDirectory,
                                                   std::unique_ptr<ContactsDs> ds,
                                                   core::AppLogger& logger,
                                                   platform::AddressBook& addressBook,
                                                   platform::UrlOpener& urlOpener)
    : _avatars(QDir(applicationSupportDirectory).filePath(kAvatarsFolder)),
      _ds(std::move(ds)),
      _logger(logger),
      _addressBook(addressBook),
      _urlOpener(urlOpener) {}

QCoro::Task<> DeviceContactsRepository::init() {
  // Taken before the first suspension, while this object surely exists. The copy lives in the
  // coroutine's own frame, so it can still be asked once the object is gone.
  const std::weak_ptr<const bool> alive = _alive;
  try {
    co_await fetchDeviceContacts();
  } catch (const std::exception& error) {
    // The logger is reached through this object, so nothing may be logged after its end.
    if (alive.expired()) co_return;
    _logger.w(QStringLiteral("Contacts not imported: ") + error.what());
  }
  // Reached after a logged failure too: look-ups wait on this and would otherwise never resume.
  // They then search whatever the store already holds.
  if (!alive.expired()) _ready.complete();
}

QCoro::Task<> DeviceContactsRepository::fetchDeviceContacts(bool directToSettings) {
  const std::weak_ptr<const bool> alive = _alive;
  const bool granted = co_await _addressBook.requestPermission();
  core::requireAlive(alive, kContactsName);
  if (!granted) {
    if (directToSettings) _urlOpener.openUrl(QUrl(QString::fromLatin1(kPrivacySettingsPage)));
    throw ContactsPermissionError();
  }
  auto reading = _addressBook.getContacts();
  const auto contacts = co_await std::move(reading);
  core::requireAlive(alive, kContactsName);
  // An empty address book writes nothing, so contacts mirrored earlier stay in the store.
  if (contacts.empty()) co_return;
  // Photos first: a failing one ends the import before anything is written.
  std::vector<ContactEntity> converted;
  converted.reserve(contacts.size());
  for (const auto& contact : contacts) converted.push_back(convertContact(contact));
  auto writing = _ds->upsertContacts(std::move(converted));
  co_await std::move(writing);
}

// Starts a look-up for every text and takes the first hit in the order they were added, so that
// order is the ranking. With no hit for the name or the first phone, but one for the second phone
// and one for an e-mail, the second phone's contact is answered.
QCoro::Task<std::optional<ContactEntity>> DeviceContactsRepository::getContactByQuery(
    QString displayName, QStringList emails, QStringList phones) {
  std::vector<QCoro::Task<std::optional<ContactEntity>>> lookups;
  lookups.push_back(getContactBySingleQuery(displayName));
  for (const auto& phone : phones) lookups.push_back(getContactBySingleQuery(phone));
  for (const auto& email : emails) lookups.push_back(getContactBySingleQuery(email));
  auto all = core::awaitAll(std::move(lookups));
  for (auto& contact : co_await std::move(all)) {
    if (contact) co_return std::move(contact);
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<ContactEntity>> DeviceContactsRepository::getContactBySingleQuery(
    QString query) {
  const std::weak_ptr<const bool> alive = _alive;
  auto ready = _ready.wait();
  // Only init() completes this, so a look-up made earlier is held here until the import has ended.
  co_await ready;
  core::requireAlive(alive, kContactsName);
  if (const auto it = _cache.constFind(query); it != _cache.constEnd()) co_return *it;
  auto finding = _ds->getContactByQuery(query);
  auto contact = co_await std::move(finding);
  core::requireAlive(alive, kContactsName);
  // A miss is not remembered: the same text is asked of the store again, so a contact written
  // later can still be found.
  if (contact) _cache.insert(query, *contact);
  co_return contact;
}

// Goes straight to the address book, past the mirror and the cache, and does not wait for the
// import. The contact is not written to the mirror, though its photo may be saved as a file.
QCoro::Task<std::optional<ContactEntity>> DeviceContactsRepository::getContactByContactId(
    QString contactId) {
  const std::weak_ptr<const bool> alive = _alive;
  auto reading = _addressBook.getContact(contactId);
  const auto stored = co_await std::move(reading);
  core::requireAlive(alive, kContactsName);
  if (!stored) co_return std::nullopt;
  co_return convertContact(*stored);
}

QCoro::Task<std::optional<ContactEntity>> DeviceContactsRepository::createContact(
    QString displayName, QStringList phones) {
  const std::weak_ptr<const bool> alive = _alive;
  try {
    platform::AddressBookContact contact;
    setStructuredName(contact, displayName);
    for (const auto& phone : phones) contact.phones.push_back({phone, phone, "mobile", {}, false});
    auto inserting = _addressBook.insertContact(std::move(contact));
    auto inserted = co_await std::move(inserting);
    core::requireAlive(alive, kContactsName);
    // Awaited inside the try, so a failed write to the mirror is also caught below and becomes
    // none for the caller.
    co_return co_await saveConverted(std::move(inserted));
  } catch (...) {
    // The failure thrown by requireAlive lands here too, and then the logger is out of reach.
    if (!alive.expired())
      _logger.e("Error creating contact: " + displayName, std::current_exception());
  }
  co_return std::nullopt;
}

QCoro::Task<> DeviceContactsRepository::updateContact(QString contactId, QString displayName) {
  const std::weak_ptr<const bool> alive = _alive;
  try {
    // The whole contact is read first and only its names are replaced, so the phones, e-mails and
    // photo it carries go back with it.
    auto reading = _addressBook.getContact(contactId);
    auto contact = co_await std::move(reading);
    core::requireAlive(alive, kContactsName);
    if (!contact) co_return;
    setStructuredName(*contact, displayName);
    auto updating = _addressBook.updateContact(std::move(*contact));
    auto updated = co_await std::move(updating);
    core::requireAlive(alive, kContactsName);
    co_await saveConverted(std::move(updated));
  } catch (...) {
    if (!alive.expired())
      _logger.e("Error updating contact: " + displayName, std::current_exception());
  }
}

// Mirrors what the address book returned, not what was sent to it, so the id is the one the
// address book gave. The conversion comes first: if the photo cannot be saved, nothing is written.
QCoro::Task<ContactEntity> DeviceContactsRepository::saveConverted(
    platform::AddressBookContact stored) {
  ContactEntity contact = convertContact(stored);
  auto writing = _ds->upsertContacts({contact});
  co_await std::move(writing);
  co_return contact;
}

ContactEntity DeviceContactsRepository::convertContact(const platform::AddressBookContact& stored) {
  ContactEntity contact{.id = stored.id, .displayName = stored.displayName};
  for (const auto& phone : stored.phones) contact.phones.append(phone.number);
  contact.emails = stored.emails;
  if (stored.photo.isEmpty()) return contact;
  const QString path = avatarPath(stored.id);
  // The folder is made only when a contact with a photo turns up; the constructor merely forms its
  // path.
  if (!_avatars.exists() && !_avatars.mkpath(".")) {
    throw core::StateError("Cannot create " + _avatars.path().toStdString());
  }
  // A photo changed later in the address book keeps the first file.
  if (!QFile::exists(path)) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(stored.photo) != stored.photo.size()) {
      throw core::StateError("Cannot write " + path.toStdString());
    }
  }
  // Set for a file kept from an earlier conversion as well as for a new one.
  contact.photoLocalUrl = path;
  return contact;
}

QString DeviceContactsRepository::avatarPath(const QString& contactId) const {
  // The id is the address book's text: a digest keeps it from naming a path and bounds its
  // length, and distinct ids never share a file.
  const QByteArray digest =
      QCryptographicHash::hash(contactId.toUtf8(), QCryptographicHash::Sha256).toHex();
  // The same id gives the same name each time, which is how convertContact finds a photo saved
  // before. The name is 64 hex characters without a file extension.
  return _avatars.filePath(QString::fromLatin1(digest));
}

}  // namespace lumra::features
