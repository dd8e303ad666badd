/*
 * Checks how device contacts travel from the address book into a mirror in the database, and how
 * queries are answered from there. A test puts contacts into the address book, imports them with
 * init or fetchDeviceContacts, then searches by name, phone or email. Changes to the address book
 * show up in queries after the next import. Photos go to files in the avatars folder, and creating
 * or renaming a contact updates both the address book and the mirror.
 */
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

#include "people_fixture.h"

namespace lumra::features {
namespace {

using testing::await;
using Permission = testing::PeopleFixture::Permission;

class DeviceContactsTest : public ::testing::Test, public testing::PeopleFixture {
 protected:
  // An empty name or list leaves that criterion out of the search.
  std::optional<ContactEntity> find(QString name, QStringList emails, QStringList phones) {
    return await(
        contacts->getContactByQuery(std::move(name), std::move(emails), std::move(phones)));
  }
  std::vector<std::string> rows(const std::string& sql) { return database.column(sql); }
};

TEST_F(DeviceContactsTest, ImportingTwiceKeepsOneRowPerContactAndReplacesItsAddresses) {
  addressBook.putContact(contact("c1", "Anna Lee", {"+1 555 0100", "+1 555 0101"}, {"a@x.io"}));
  await(contacts->init());
  EXPECT_EQ(find({}, {}, {"+1 (555) 0101"})->id, "c1");
  EXPECT_EQ(find({}, {}, {"+1 555 0199"}), std::nullopt);
  // The same id is put again with one new number and no email. Both old numbers and the old email
  // must disappear from the mirror, since rows left behind would still match queries.
  addressBook.putContact(contact("c1", "Anna Lee-Smith", {"+1 555 0199"}));
  await(contacts->fetchDeviceContacts());
  EXPECT_EQ(find({}, {}, {"+15550199"})->id, "c1");

  EXPECT_EQ(rows("SELECT id || ':' || display_name FROM contacts"),
            (std::vector<std::string>{"c1:Anna Lee-Smith"}));
  EXPECT_EQ(rows("SELECT phone FROM contact_phones"), (std::vector<std::string>{"+1 555 0199"}));
  EXPECT_TRUE(rows("SELECT email FROM contact_emails").empty());
}

// Phones match on their digits: "+7 (916) 123-45-61" strips to 79161234561 and finds the number
// stored without a plus. "9161234565" lacks the leading 7 and must not match, so comparing just
// the last digits would be wrong.
TEST_F(DeviceContactsTest, AQueryMatchesNamesPhonesAndEmailsAsStoredOrStripped) {
  struct Case {
    QString stored;
    QString query;
    bool matches;
  };
  const Case cases[] = {
      {"79161234561", "+7 (916) 123-45-61", true},
      {"+7 916 123 45 62", "+7 (916) 123-45-62", true},
      {"+7-(916)-1234563", "+7 (916) 123-45-63", true},
      {"+7 (916) 123-45-64", "+7 (916) 123-45-64", true},
      {"9161234565", "+7 (916) 123-45-65", false},
      {"+7 916 123 45 66", "+7 916 123 45 67", false},
  };
  // All the numbers are stored before the first query, so a match that is too loose would return a
  // neighbour's id and fail the comparison below.
  for (const auto& c : cases) {
    addressBook.putContact(contact("c-" + c.stored, "Stored " + c.stored, {c.stored}));
  }
  addressBook.putContact(contact("mail", "Mira Oak", {}, {"Mira.Oak@Example.com"}));
  await(contacts->init());

  for (const auto& c : cases) {
    const auto found = find({}, {}, {c.query});
    SCOPED_TRACE(c.stored.toStdString());
    EXPECT_EQ(found ? found->id : QString(), c.matches ? "c-" + c.stored : QString());
  }
  EXPECT_EQ(find("MIRA OAK", {}, {})->id, "mail");
  EXPECT_EQ(find({}, {"mira.oak@example.com"}, {})->id, "mail");
  // A query without criteria finds nothing, rather than some arbitrary contact.
  EXPECT_EQ(find({}, {}, {}), std::nullopt);
}

TEST_F(DeviceContactsTest, TheNameWinsOverPhonesAndPhonesOverEmails) {
  addressBook.putContact(contact("byName", "Nora Fox", {}));
  addressBook.putContact(contact("byPhone", "Someone", {"+44 7911 123456"}));
  addressBook.putContact(contact("byMail", "Else", {}, {"nora@fox.io"}));
  await(contacts->init());

  // Each criterion fits a different contact, so the returned id tells which one decided. The next
  // two queries take away the stronger criteria one by one.
  EXPECT_EQ(find("Nora Fox", {"nora@fox.io"}, {"+447911123456"})->id, "byName");
  EXPECT_EQ(find("Nobody", {"nora@fox.io"}, {"+447911123456"})->id, "byPhone");
  EXPECT_EQ(find("Nobody", {"nora@fox.io"}, {})->id, "byMail");
}

TEST_F(DeviceContactsTest, ARefusedPermissionFailsAndOpensThePrivacySettingsWhenAsked) {
  addressBook.putContact(contact("c1", "Anna Lee", {"+1 555 0100"}));
  await(contacts->fetchDeviceContacts());
  addressBook.setPermission(Permission::denied);

  // Both rounds must throw, but only the round with true opens the settings page, which is why
  // exactly one URL is expected after the loop.
  for (const bool directToSettings : {false, true}) {
    try {
      await(contacts->fetchDeviceContacts(directToSettings));
      FAIL() << "no failure";
    } catch (const ContactsPermissionError& error) {
      EXPECT_STREQ(error.what(), "No permission to access contacts");
    }
  }
  EXPECT_EQ(urlOpener.openedUrls(),
            QList<QUrl>{QUrl(DeviceContactsRepository::kPrivacySettingsPage)});

  // At start the refusal is swallowed and the earlier import still answers.
  await(contacts->init());
  EXPECT_EQ(find("anna lee", {}, {})->id, "c1");
}

TEST_F(DeviceContactsTest, PhotosStayInsideTheAvatarsFolderOneFilePerIdAndKeepTheFirstImage) {
  // These ids are hard to use as file names: two would climb out of the folder, "a/b" and "a_b"
  // would collide if a slash simply became an underscore, and 300 characters exceed the 255 that
  // common file systems allow. Each photo holds its own id as bytes, so a mix-up shows when it is
  // read back.
  const QString ids[] = {"../../escape", "a/b", "a_b", "..", QString(300, u'x')};
  for (const auto& id : ids) addressBook.putContact(contact(id, "P " + id, {}, {}, id.toUtf8()));
  await(contacts->fetchDeviceContacts());

  QStringList files;
  QDirIterator it(support(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files.append(it.next());
  files.removeAll(QDir(support()).filePath(platform::JsonFileAddressBook::kFileName));
  // Matching part of the name also drops files SQLite may keep beside the database, such as its
  // journal.
  files.removeIf([](const QString& f) { return f.contains("app_local_sqlite.db"); });
  ASSERT_EQ(files.size(), 5);
  // The parent must be the avatars folder itself, so a subfolder made from the slash in "a/b"
  // would fail here.
  for (const auto& file : files) EXPECT_EQ(QFileInfo(file).path(), avatars()) << file.toStdString();

  for (const auto& id : ids) {
    const auto stored = await(contacts->getContactByContactId(id));
    ASSERT_TRUE(stored && stored->photoLocalUrl);
    QFile photo(*stored->photoLocalUrl);
    ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
    EXPECT_EQ(photo.readAll(), id.toUtf8());
  }

  // A different picture for a known id does not replace the file already saved for it.
  addressBook.putContact(contact("a/b", "P a/b", {}, {}, "new picture"));
  await(contacts->fetchDeviceContacts());
  QFile kept(contacts->avatarPath("a/b"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "a/b");
}

TEST_F(DeviceContactsTest, CreatedAndRenamedContactsReachTheAddressBookAndTheMirror) {
  await(contacts->init());
  const auto created = await(contacts->createContact("Jean Paul Sartre", {"+33 1 23 45 67 89"}));
  ASSERT_TRUE(created);
  auto stored = addressBook.contacts();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].id, created->id);
  EXPECT_EQ(stored[0].givenName, "Jean");
  // The name is split at blanks: the first word becomes the given name and the second the family
  // name, so "Sartre" appears in neither field.
  EXPECT_EQ(stored[0].familyName, "Paul");
  EXPECT_EQ(stored[0].phones,
            (std::vector<platform::AddressBookPhone>{
                {"+33 1 23 45 67 89", "+33 1 23 45 67 89", "mobile", "", false}}));

  await(contacts->updateContact(created->id, "Simone Beauvoir"));
  stored = addressBook.contacts();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].displayName, "Simone Beauvoir");
  EXPECT_EQ(stored[0].familyName, "Beauvoir");
  EXPECT_EQ(find("simone beauvoir", {}, {})->id, created->id);

  // Refused: nothing created, the failure logged, the caller unharmed.
  addressBook.setPermission(Permission::denied);
  EXPECT_EQ(await(contacts->createContact("Ada", {"+1 555 0100"})), std::nullopt);
  // The refused rename returns normally too, but adds nothing at error level: the single message
  // expected below belongs to the creation.
  await(contacts->updateContact(created->id, "Other"));
  EXPECT_EQ(addressBook.contacts().size(), 1u);
  const auto errors = logger.messages(core::LogLevel::error);
  EXPECT_EQ(errors, (std::vector<QString>{"Error creating contact: Ada"}));
}

}  // namespace
}  // namespace lumra::features
