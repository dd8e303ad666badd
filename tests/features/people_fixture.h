/*
 * Sets up the contact mirror and the people repository over one fresh database, with two fake
 * messengers and a file-backed address book. The constructor registers the id mappers and grants
 * access to the address book before rebuild() creates the repositories. It does not initialise
 * them: a test awaits people->init() itself, which lets it fill the address book first or work
 * before the start.
 */
#pragma once

#include <QDir>
#include <memory>

#include "core/recording_logger.h"
#include "feature_fixture.h"
#include "features/participants/contacts_sqlite_ds.h"
#include "features/participants/device_contacts_repository.h"
#include "features/participants/participants_repository_impl.h"
#include "features/participants/participants_sqlite_ds.h"
#include "platform/address_book/json_file_address_book.h"
#include "platform/url_opener/recording_url_opener.h"
#include "testing/fake_chat_module/fake_chat_module.h"

namespace lumra::testing {

// The people directory and the address book mirror over a fresh app database, with the
// address book stand-in in the same support folder.
class PeopleFixture {
 public:
  using Permission = platform::JsonFileAddressBook::Permission;

  PeopleFixture() {
    telegram.registerMappers();
    whatsapp.registerMappers();
    addressBook.setPermission(Permission::granted);
    rebuild();
  }

  // New repositories over the same files, as at the next start of the app.
  void rebuild() {
    // The people repository was built on *contacts, so it has to go before the assignment below
    // destroys the old contacts object.
    people.reset();
    contacts = std::make_unique<features::DeviceContactsRepository>(
        support(), std::make_unique<features::ContactsSqliteDs>(database.db()), logger,
        addressBook, urlOpener);
    people = std::make_unique<features::ParticipantsRepositoryImpl>(
        *contacts, logger, std::make_unique<features::ParticipantsSqliteDs>(database.db()));
  }

  QString support() const { return database.dir.path(); }
  QString avatars() const { return QDir(support()).filePath("contacts_avatars"); }

  static platform::AddressBookContact contact(QString id, QString name, QStringList phones,
                                              QStringList emails = {}, QByteArray photo = {}) {
    platform::AddressBookContact contact{.id = std::move(id), .displayName = std::move(name)};
    // The number is passed on exactly as written, so its spaces and dashes reach the code under
    // test.
    for (const auto& phone : phones) contact.phones.push_back({phone, phone, "mobile", {}, false});
    contact.emails = std::move(emails);
    contact.photo = std::move(photo);
    return contact;
  }

  // Hands back the running task rather than its result, so a test can start several look-ups
  // before awaiting one.
  QCoro::Task<core::ParticipantEntity> lookUp(const core::UnifiedObjectId& account, QString name,
                                              QStringList phones, QStringList emails = {}) {
    return people->fetchParticipantByMessengerParticipant(account, std::move(name),
                                                          std::move(phones), std::move(emails));
  }

  // Comes first because addressBook takes its path from database.dir, and members are initialised
  // in the order of declaration.
  AppDatabaseFixture database;
  RecordingLogger logger;
  platform::JsonFileAddressBook addressBook{
      QDir(database.dir.path()).filePath(platform::JsonFileAddressBook::kFileName)};
  platform::RecordingUrlOpener urlOpener;
  FakeChatModule telegram{core::MessengerId::telegram};
  FakeChatModule whatsapp{core::MessengerId::whatsapp};
  // Declared after everything the repositories use and destroyed before it; people comes last, so
  // it goes before contacts.
  std::unique_ptr<features::DeviceContactsRepository> contacts;
  std::unique_ptr<features::ParticipantsRepositoryImpl> people;
};

}  // namespace lumra::testing
