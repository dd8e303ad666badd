/*
 * Runs the people repository over a real app database and a file-backed address book, and checks
 * how messenger accounts, phones, e-mails and device contacts are joined into persons. A test
 * calls start(), sends accounts through lookUp(), and then compares the returned person, the value
 * held in memory and the rows in SQLite, since the three can drift apart. rebuild() stands for an
 * app restart: rows and the address book stay, while memory is empty until start() runs again.
 * Triggers and renamed tables make chosen writes fail, so the tests also show what a failed write
 * leaves behind.
 */
#include <gtest/gtest.h>

#include <map>

#include "features/participants/participant_entity_extension.h"
#include "features/participants/personal_dialog_info.h"
#include "people_fixture.h"

namespace lumra::features {
namespace {

using core::ParticipantEntity;
using core::UnifiedObjectId;
using testing::await;
using Strings = std::vector<std::string>;

// PeopleFixture is a base class, so its chat modules exist before the id members below are
// initialised from them.
class ParticipantsTest : public ::testing::Test, public testing::PeopleFixture {
 protected:
  void start() { await(people->init()); }
  Strings rows(const std::string& sql) { return database.column(sql); }
  // Reads the published value in memory, not the database; a test that must prove something was
  // stored uses rows() as well.
  std::optional<ParticipantEntity> held(qint64 id) { return people->participants().value(id); }

  const UnifiedObjectId tgAnna = telegram.id("anna");
  const UnifiedObjectId waAnna = whatsapp.id("anna");
  const UnifiedObjectId waBen = whatsapp.id("ben");
};

TEST_F(ParticipantsTest, NumbersDifferingOnlyInFormattingMakeOnePersonWithOnePhoneRow) {
  start();
  // All three spellings end as +79161234567. In the two on the next line the leading 8 is the
  // Russian trunk prefix and is replaced by +7, so the second account matches by phone.
  const auto first = await(lookUp(tgAnna, "Anna", {"+7 (916) 123-45-67"}));
  const auto second = await(lookUp(waAnna, "Anna K", {"8 916 123-45-67", "89161234567"}));

  EXPECT_EQ(second.id, first.id);
  EXPECT_EQ(second.messengerParticipantIds, (std::vector{tgAnna, waAnna}));
  // The person already had a name, so "Anna K" from the second account is dropped.
  EXPECT_EQ(second.displayName, "Anna");
  EXPECT_EQ(rows("SELECT phone FROM participant_phones"), Strings{"+79161234567"});
  EXPECT_EQ(people->getParticipantIdByMessengerParticipantId(waAnna), first.id);
  EXPECT_EQ(held(first.id), second);
}

// Thousands of people are held: each keeps the module's own id and name, not copies read back.
TEST_F(ParticipantsTest, TheHeldPersonSharesTheAccountIdAndNameTheModuleGave) {
  start();
  const QString name = "Anna Berg";
  const qint64 id = await(lookUp(tgAnna, name, {"+1 202 555 0100"})).id;

  const auto person = held(id);
  // An assertion, not an expectation, because the lines below dereference the optional.
  ASSERT_TRUE(person);
  ASSERT_EQ(person->messengerParticipantIds, std::vector{tgAnna});
  // Compares buffer addresses, not text. QString shares its buffer on copy, so equal addresses
  // prove that the held person uses the module's own string; a value read back from SQLite would
  // have the same text at another address.
  EXPECT_EQ(person->messengerParticipantIds[0].value().constData(), tgAnna.value().constData());
  EXPECT_EQ(person->displayName.constData(), name.constData());
}

TEST_F(ParticipantsTest, PhonesAreSearchedBeforeEmailsAndEmailsMatchInTheirLetterCase) {
  start();
  // The name is left empty on purpose, so that a later look-up can fill it.
  const auto a = await(lookUp(tgAnna, "", {"+44 7911 123456"}));
  const auto b = await(lookUp(telegram.id("ben"), "Ben", {}, {"ben@x.io"}));

  // A's phone and B's e-mail: A, which also takes the name A lacked.
  const auto merged = await(lookUp(waAnna, "Anna", {"+447911123456"}, {"ben@x.io", "Anna@x.io"}));
  EXPECT_EQ(merged.id, a.id);
  EXPECT_EQ(merged.displayName, "Anna");
  // New addresses are appended in the order of the call.
  EXPECT_EQ(merged.emails, (QStringList{"ben@x.io", "Anna@x.io"}));

  const auto again = await(lookUp(whatsapp.id("anna2"), "Other", {"+447911123456"}, {"anna@x.io"}));
  EXPECT_EQ(again.id, a.id);
  // The name was empty once and took "Anna"; now that it is set, "Other" does not replace it.
  EXPECT_EQ(again.displayName, "Anna");
  EXPECT_EQ(again.emails, (QStringList{"ben@x.io", "Anna@x.io", "anna@x.io"}));

  const auto byOtherCase = await(lookUp(waBen, "Ben", {}, {"BEN@x.io"}));
  EXPECT_NE(byOtherCase.id, b.id);
}

TEST_F(ParticipantsTest, AnAccountAlreadyLinkedGetsItsPersonUnchangedEvenBeforeTheStart) {
  start();
  const auto first = await(lookUp(tgAnna, "Anna", {"+1 202 555 0100"}));
  rebuild();  // not started: the import at start has not run yet
  // Nothing has been loaded into memory, so the account has to be found through its stored link.
  const auto again = await(lookUp(tgAnna, "Renamed", {"+1 202 555 0199"}, {"a@x.io"}));
  // A linked account ends the search at once: the new name, the second phone and the e-mail are
  // all ignored, hence still one phone row and no e-mail row below.
  EXPECT_EQ(again, first);
  EXPECT_EQ(rows("SELECT count(*) FROM participant_phones"), Strings{"1"});
  EXPECT_EQ(rows("SELECT count(*) FROM participant_emails"), Strings{"0"});
}

TEST_F(ParticipantsTest, LookUpsAtOnceOfOneAccountOrOnePhoneMeetInOnePerson) {
  start();
  // A QCoro task starts running when it is created, so all three look-ups are under way before the
  // first is awaited. The second shares only the phone with the first, in another format; the
  // third shares the account.
  auto a = lookUp(tgAnna, "Anna", {"+1 202 555 0100"});
  auto b = lookUp(waAnna, "Anna W", {"+1 (202) 555-0100"});
  auto c = lookUp(tgAnna, "Anna", {"+1 202 555 0100"});
  const qint64 id = await(std::move(a)).id;
  EXPECT_EQ(await(std::move(b)).id, id);
  EXPECT_EQ(await(std::move(c)).id, id);
  EXPECT_EQ(rows("SELECT count(*) FROM participants"), Strings{"1"});
  // Two links for three calls: one for each account, with no second link from the repeated one.
  EXPECT_EQ(rows("SELECT count(*) FROM participant_unified_ids"), Strings{"2"});
}

TEST_F(ParticipantsTest, AFailedLookUpReachesEveryWaiterAndLeavesNothingPending) {
  start();
  // With the link table out of the way, statements that name it fail, so the look-up cannot
  // complete. Both calls start before either is awaited, and both have to report the failure.
  database.exec("ALTER TABLE participant_unified_ids RENAME TO hidden");
  auto first = lookUp(tgAnna, "Anna", {"+1 202 555 0100"});
  auto second = lookUp(tgAnna, "Anna", {"+1 202 555 0100"});
  EXPECT_ANY_THROW(await(std::move(first)));
  EXPECT_ANY_THROW(await(std::move(second)));
  // The failed look-up must not leave the account linked in memory to a person that was never
  // stored.
  EXPECT_EQ(people->getParticipantIdByMessengerParticipantId(tgAnna), std::nullopt);

  database.exec("ALTER TABLE hidden RENAME TO participant_unified_ids");
  // A person is written whole or not at all.
  database.exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON participant_phones WHEN NEW.phone = '+12025550199' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // RAISE(ABORT) undoes just the statement that fired the trigger. A person row inserted before
  // the phone would therefore survive unless the whole transaction is rolled back, which the count
  // of 0 checks.
  EXPECT_ANY_THROW(await(lookUp(waBen, "Ben", {"+1 202 555 0199"})));
  EXPECT_EQ(rows("SELECT count(*) FROM participants"), Strings{"0"});

  // The same account and phone as in the failed calls: a failure kept as pending would be handed
  // out again here.
  const auto person = await(lookUp(tgAnna, "Anna", {"+1 202 555 0100"}));
  EXPECT_EQ(person.messengerParticipantIds, std::vector{tgAnna});
  EXPECT_EQ(rows("SELECT count(*) FROM participants"), Strings{"1"});
}

TEST_F(ParticipantsTest, ACreatedPersonTakesTheMatchingContactAndARenameRenamesThatContact) {
  // Put in before start(), so the import at start brings the contact into the mirror that look-ups
  // search.
  addressBook.putContact(contact("c9", "Nina Ross", {"+44 7911 123456"}, {"nina@r.io"}, "img"));
  start();
  const auto person = await(lookUp(tgAnna, "nina_tg", {"+447911123456"}, {"n@tg.io"}));
  // The contact's name wins over the messenger's "nina_tg", because the person is being created
  // and matches by phone.
  EXPECT_EQ(person.displayName, "Nina Ross");
  EXPECT_EQ(person.contactId, "c9");
  EXPECT_EQ(person.photoLocalUrl, contacts->avatarPath("c9"));
  EXPECT_EQ(person.phones, QStringList{"+447911123456"});
  // The contact's address comes first, then the messenger's.
  EXPECT_EQ(person.emails, (QStringList{"nina@r.io", "n@tg.io"}));

  // The photo argument is nullopt, which leaves the photo as it is.
  await(people->updateParticipantPrimaryInfo(person.id, "Nina R.", std::nullopt));
  const auto book = addressBook.contacts();
  // Still one contact: the rename edits c9 through the person's contactId and adds no second
  // entry.
  ASSERT_EQ(book.size(), 1u);
  EXPECT_EQ(book[0].displayName, "Nina R.");
  EXPECT_EQ(held(person.id)->displayName, "Nina R.");
  EXPECT_TRUE(held(person.id)->displayNameChanged);
  // The complete list of debug messages is compared, so another debug message logged during the
  // start or the look-up would break this test.
  EXPECT_EQ(logger.messages(core::LogLevel::debug),
            (std::vector<QString>{"displayNameChanged: true, contactId: c9", "updating contact: c9",
                                  "updated contact: c9"}));
}

TEST_F(ParticipantsTest, ARenameCreatesAContactOnlyForAPersonWithPhonesAndWhenAsked) {
  start();
  const auto withPhone = await(lookUp(tgAnna, "Anna", {"+1 202 555 0100"}));
  const auto withoutPhone = await(lookUp(waBen, "Ben", {}));

  // The name changes and is flagged as changed, but the option keeps the address book untouched.
  await(people->updateParticipantPrimaryInfo(withPhone.id, "Anna T", std::nullopt,
                                             {.createContactIfChanged = false}));
  EXPECT_TRUE(addressBook.contacts().empty());
  EXPECT_TRUE(held(withPhone.id)->displayNameChanged);

  // Uses the default options, which allow a contact to be created; the missing phone alone
  // prevents it.
  await(people->updateParticipantPrimaryInfo(withoutPhone.id, "Benjamin", std::nullopt));
  EXPECT_TRUE(addressBook.contacts().empty());
  EXPECT_EQ(held(withoutPhone.id)->displayName, "Benjamin");

  await(people->updateParticipantPrimaryInfo(withPhone.id, "Anna Tell", std::nullopt));
  const auto book = addressBook.contacts();
  ASSERT_EQ(book.size(), 1u);
  EXPECT_EQ(book[0].displayName, "Anna Tell");
  // The id of the new contact is stored with the person, so that the next rename can find the
  // contact.
  EXPECT_EQ(held(withPhone.id)->contactId, book[0].id);
}

TEST_F(ParticipantsTest, AnUpdateWithoutLocationKeepsItAndAnEmptyOneClearsIt) {
  start();
  const auto person = await(lookUp(tgAnna, "Anna", {}));
  const qint64 id = person.id;
  await(people->updateParticipantPrimaryInfo(id, "Anna", "/p/a.jpg", {.location = "Berlin"}));
  // The messenger modules mirror name and photo without a location.
  await(people->updateParticipantPrimaryInfo(id, "Anna", std::nullopt,
                                             {.createContactIfChanged = false}));
  EXPECT_EQ(held(id)->location, "Berlin");
  // A nullopt photo also means "keep".
  EXPECT_EQ(held(id)->photoLocalUrl, "/p/a.jpg");
  // "Anna" was passed in each update but equals the current name, so it does not count as a
  // rename.
  EXPECT_FALSE(held(id)->displayNameChanged);

  await(people->updateParticipantSecondaryInfo(id, "Climber"));
  EXPECT_EQ(held(id)->location, "Berlin");
  EXPECT_EQ(held(id)->bio, "Climber");

  await(people->updateParticipantPrimaryInfo(id, "Anna", std::nullopt, {.location = ""}));
  EXPECT_EQ(held(id)->location, "");
  // In SQLite, joining text with NULL gives NULL. The result "|Climber" thus also proves that the
  // cleared location is stored as empty text.
  EXPECT_EQ(rows("SELECT location || '|' || bio FROM participants"), Strings{"|Climber"});
}

TEST_F(ParticipantsTest, UpdatesRunInCallOrderAndAFailureStopsOnlyItself) {
  start();
  const qint64 id = await(lookUp(tgAnna, "Anna", {})).id;
  database.exec(
      "CREATE TRIGGER refuse BEFORE UPDATE ON participants WHEN NEW.bio = 'boom' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // Declared before the subscription, so it is destroyed after it and the listener cannot write to
  // a dead vector.
  std::vector<QString> seen;
  auto subscription =
      people->participants()[id].listen([&](const auto& person) { seen.push_back(person->bio); });
  // The four updates are queued before the first is awaited, so the order of the published values
  // comes from the repository and not from the test.
  auto first = people->updateParticipantSecondaryInfo(id, "one");
  auto failing = people->updateParticipantSecondaryInfo(id, "boom");
  auto last = people->updateParticipantSecondaryInfo(id, "two");
  // No such person: the update ends without an error and, as the row count below shows, creates
  // nobody.
  auto unknown = people->updateParticipantSecondaryInfo(id + 100, "nobody");
  await(std::move(first));
  EXPECT_ANY_THROW(await(std::move(failing)));
  await(std::move(last));
  await(std::move(unknown));
  // "boom" is missing, so a value is published only once its write has succeeded, and "two" still
  // runs after the failure.
  EXPECT_EQ(seen, (std::vector<QString>{"one", "two"}));
  EXPECT_EQ(rows("SELECT count(*) FROM participants"), Strings{"1"});
}

TEST_F(ParticipantsTest, WritingAMissingRowFailsAsNotFoundAndCreatesNoRow) {
  start();
  const qint64 id = await(lookUp(tgAnna, "Anna", {})).id;
  // Goes to the data source directly, because the repository lets an update for an unknown id pass
  // without an error.
  ParticipantsSqliteDs ds(database.db());
  try {
    await(ds.updateParticipant(id + 1, {.displayName = "Ghost"}, false));
    FAIL() << "no failure";
  } catch (const core::NotFoundError& error) {
    EXPECT_STREQ(error.what(), "Participant not found");
  }
  EXPECT_EQ(rows("SELECT display_name FROM participants"), Strings{"Anna"});
}

TEST_F(ParticipantsTest, TheStartLoadsEveryPersonRefreshedFromTheAddressBook) {
  start();
  const auto anna = await(lookUp(tgAnna, "Anna", {"+1 202 555 0100"}));
  const auto ben = await(lookUp(waBen, "Ben", {}));
  // Added after both look-ups, so Anna's stored row still has her old name and no contact until
  // the next start. The dashes in the number do not prevent the match.
  addressBook.putContact(contact("c1", "Anna Contact", {"+1-202-555-0100"}));

  rebuild();
  start();
  EXPECT_EQ(people->getParticipantIdByMessengerParticipantId(waBen), ben.id);
  // Ben has no phone and no contact, so he must come back from the rows exactly as he was.
  EXPECT_EQ(held(ben.id), ben);
  EXPECT_EQ(held(anna.id)->displayName, "Anna Contact");
  EXPECT_EQ(held(anna.id)->contactId, "c1");
  EXPECT_EQ(await(people->getSavedParticipant(tgAnna)), held(anna.id));
  EXPECT_EQ(await(people->getSavedParticipant(telegram.id("nobody"))), std::nullopt);
  // The refreshed name is also written to the database, not just held in memory.
  EXPECT_EQ(rows("SELECT display_name FROM participants ORDER BY id"),
            (Strings{"Anna Contact", "Ben"}));
}

TEST_F(ParticipantsTest, ARefreshWritesAndPublishesOnlyPersonsTheAddressBookChanges) {
  addressBook.putContact(contact("c1", "Anna", {"+1 202 555 0100"}));
  addressBook.putContact(contact("c2", "Ben", {"+1 202 555 0101"}));
  addressBook.putContact(contact("c3", "Cleo", {"+1 202 555 0102"}));
  start();
  const qint64 anna = await(lookUp(tgAnna, "anna", {"+1 202 555 0100"})).id;
  const qint64 ben = await(lookUp(waBen, "ben", {"+1 202 555 0101"})).id;
  const qint64 cleo = await(lookUp(telegram.id("cleo"), "cleo", {"+1 202 555 0102"})).id;
  // Changed after Ben's look-up, so his held name is out of date until a refresh runs.
  addressBook.putContact(contact("c2", "Ben Renamed", {"+1 202 555 0101"}));
  // Renamed here, so the contact already has the name; only the rename's flag is left to clear.
  await(people->updateParticipantPrimaryInfo(cleo, "Cleo K", std::nullopt));
  ASSERT_TRUE(held(cleo)->displayNameChanged);
  // The trigger notes the id of each updated row, duplicates included, so a needless write shows
  // up even if it changes no value.
  database.exec("CREATE TABLE written (id INTEGER)");
  database.exec(
      "CREATE TRIGGER log AFTER UPDATE ON participants BEGIN INSERT INTO written VALUES (NEW.id); "
      "END");
  std::map<qint64, int> published;
  std::vector<core::Subscription> subscriptions;
  for (const qint64 id : {anna, ben, cleo}) {
    // The id is captured by value because the loop variable is gone when the listener runs.
    subscriptions.push_back(
        people->participants()[id].listen([&published, id](const auto&) { ++published[id]; }));
  }

  // The second round finds nothing left to do: each id below is expected once, not twice.
  for (int round = 0; round < 2; ++round) await(people->fetchParticipants());
  EXPECT_EQ(rows("SELECT id FROM written ORDER BY id"),
            (Strings{std::to_string(ben), std::to_string(cleo)}));
  EXPECT_EQ(held(ben)->displayName, "Ben Renamed");
  EXPECT_FALSE(held(cleo)->displayNameChanged);
  // Anna has no entry because the map gains one only when a listener runs. This also shows that
  // listen() does not call back with the current value.
  EXPECT_EQ(published, (std::map<qint64, int>{{ben, 1}, {cleo, 1}}));
}

TEST_F(ParticipantsTest, APersonalDialogShowsThePersonAsItChanges) {
  start();
  // Taken before anybody is stored. A fresh database gives the first person id 1, which the
  // assertion after the look-up confirms.
  const auto& holder = people->participants()[1];
  PersonalDialogInfo info(people->participants()[1]);
  int changes = 0;
  auto subscription = info.addListener([&] { ++changes; });
  EXPECT_EQ(info.title(), std::nullopt);

  const auto person = await(lookUp(tgAnna, "+447911123456", {}));
  ASSERT_EQ(person.id, 1);
  // The title is the raw name; only formattedDisplayName() puts spaces into a name that is a phone
  // number.
  EXPECT_EQ(info.title(), "+447911123456");
  EXPECT_EQ(formattedDisplayName(*holder.value()), "+44 7911 123456");
  EXPECT_EQ(info.avatar(), std::nullopt);

  await(people->updateParticipantPrimaryInfo(1, "Anna", "/p/a.jpg"));
  EXPECT_EQ(info.title(), "Anna");
  EXPECT_EQ(formattedDisplayName(*holder.value()), "Anna");
  EXPECT_EQ(info.avatar(), core::DialogAvatar{"/p/a.jpg"});
  // One change when the person appears and one for the update, although that update sets both name
  // and photo.
  EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace lumra::features
