/*
 * Loads people from the database, matches them with the address book and publishes them in
 * _participants, while _index leads from a messenger account to its person's id. A look-up joins
 * one already running for the account, else takes the held person, else asks the database by
 * account, then by phone or e-mail, and creates a person last. Creation waits for the contacts
 * import that init() runs. Searches that end in a merge or creation take turns on _mergeOrCreate;
 * edits queue on _updates.
 */
#include "features/participants/participants_repository_impl.h"

#include "core/await_all.h"
#include "core/require_alive.h"
#include "core/utils/utils.h"

namespace lumra::features {

using core::ParticipantEntity;
using core::UnifiedObjectId;

namespace {

// Names this repository in the failure of a call it did not outlive.
constexpr char kParticipantsName[] = "ParticipantsRepository";

QStringList normalisedPhones(const QStringList& phones) {
  QStringList normalised;
  for (const auto& phone : phones) normalised.append(core::Utils::preparePhoneNumber(phone));
  // Only after the preparation: two spellings of one number become equal texts there. The first
  // occurrence stays, so the order is kept.
  normalised.removeDuplicates();
  return normalised;
}

QString textOrNull(const std::optional<QString>& text) {
  return text.value_or(QStringLiteral("null"));
}

// The person as read back from the database holds copies of the account's id and of the name
// the module gave; the directory keeps a person per account, so it holds the module's own.
void shareTexts(ParticipantEntity& person, const UnifiedObjectId& account,
                const QString& displayName) {
  // Assigning an equal value changes no content. It matters for memory: QString is implicitly
  // shared, so the person's name then refers to the caller's text and the copy read from the
  // database is let go.
  for (auto& id : person.messengerParticipantIds) {
    if (id == account) id = account;
  }
  if (person.displayName == displayName) person.displayName = displayName;
}

}  // namespace

ParticipantsRepositoryImpl::ParticipantsRepositoryImpl(DeviceContactsRepository& contacts,
                                                       core::AppLogger& logger,
                                                       std::unique_ptr<ParticipantsDs> ds)
    : _contacts(contacts), _logger(logger), _ds(std::move(ds)) {}

ParticipantsRepositoryImpl::~ParticipantsRepositoryImpl() = default;

// The order matters: the people are matched with contacts while loading, so the import comes
// first. _contactsReady is completed before the load, so creations need not wait for it.
QCoro::Task<> ParticipantsRepositoryImpl::init() {
  const std::weak_ptr<const bool> alive = _alive;
  co_await _contacts.init();
  core::requireAlive(alive, kParticipantsName);
  _contactsReady.complete();
  co_await fetchParticipants();
}

QCoro::Task<> ParticipantsRepositoryImpl::fetchParticipants() {
  const std::weak_ptr<const bool> alive = _alive;
  auto loading = _ds->getParticipants();
  auto people = co_await std::move(loading);
  core::requireAlive(alive, kParticipantsName);
  std::vector<QCoro::Task<ParticipantEntity>> refreshes;
  refreshes.reserve(people.size());
  for (auto& person : people) refreshes.push_back(refresh(std::move(person)));
  auto refreshing = core::awaitAll(std::move(refreshes));
  // Nothing is published until all the refreshes have ended.
  const auto refreshed = co_await std::move(refreshing);
  core::requireAlive(alive, kParticipantsName);
  for (const auto& person : refreshed) _participants.addById(person.id, person);
  for (const auto& person : refreshed) {
    // All accounts of a person lead to one id: person 7 with accounts A and B gives A to 7 and B
    // to 7. Entries are added or overwritten here, none is removed.
    for (const auto& messengerId : person.messengerParticipantIds) _index[messengerId] = person.id;
  }
}

// A person linked to a contact is compared with the address book's current state of it; one
// without a link is searched for in the mirror by name, phones and e-mails. When no contact is
// found, the person stays as stored.
QCoro::Task<ParticipantEntity> ParticipantsRepositoryImpl::refresh(ParticipantEntity person) {
  std::optional<ContactEntity> contact;
  if (person.contactId) {
    auto reading = _contacts.getContactByContactId(*person.contactId);
    contact = co_await std::move(reading);
  } else {
    auto finding = _contacts.getContactByQuery(person.displayName, person.emails, person.phones);
    contact = co_await std::move(finding);
  }
  // The row as the contact would leave it: already so, nothing to write.
  if (!contact || (contact->displayName == person.displayName &&
                   person.contactId == contact->id && !person.displayNameChanged)) {
    co_return person;
  }
  // Only the name and the contact id come from the contact. The other columns are handed back as
  // they were, because the update carries the row's values together. A person with the same name
  // but no contact id yet is also written, to gain the link.
  auto writing = _ds->updateParticipant(
      person.id,
      {contact->displayName, person.bio, person.location, person.photoLocalUrl, contact->id},
      false);
  co_return co_await std::move(writing);
}

std::optional<ParticipantEntity> ParticipantsRepositoryImpl::held(
    const UnifiedObjectId& messengerParticipantId) {
  const auto it = _index.constFind(messengerParticipantId);
  if (it == _index.cend()) return std::nullopt;
  return _participants.value(it.value());
}

// A second call for an account whose look-up is running gets the outcome of the first, failure
// included; its own name, phones and e-mails are not used.
QCoro::Task<ParticipantEntity> ParticipantsRepositoryImpl::fetchParticipantByMessengerParticipant(
    UnifiedObjectId messengerParticipantId, QString displayName, QStringList phones,
    QStringList emailAddresses) {
  if (const auto it = _lookups.find(messengerParticipantId); it != _lookups.end()) {
    // Taken before suspending: the map entry is erased when the look-up ends, so the iterator must
    // not be used afterwards.
    auto pending = it->second.wait();
    co_return co_await pending;
  }
  if (auto person = held(messengerParticipantId)) co_return std::move(*person);

  const std::weak_ptr<const bool> alive = _alive;
  core::Completer<ParticipantEntity> lookup;
  // No suspension lies between the search of _lookups above and this entry, so two calls cannot
  // both start a look-up for one account. The local copy is the one completed later, after the
  // entry has been erased, so copies have to share one state.
  _lookups.emplace(messengerParticipantId, lookup);
  try {
    auto looking =
        lookUp(messengerParticipantId, displayName, std::move(phones), std::move(emailAddresses));
    ParticipantEntity person = co_await std::move(looking);
    core::requireAlive(alive, kParticipantsName);
    shareTexts(person, messengerParticipantId, displayName);
    _index[messengerParticipantId] = person.id;
    _participants.addById(person.id, person);
    // The index and the person are in place by now, so a later call finds either the running
    // look-up or the held person, with no gap between them.
    _lookups.erase(messengerParticipantId);
    lookup.complete(person);
    co_return person;
  } catch (...) {
    // Later look-ups of this account start afresh.
    if (!alive.expired()) _lookups.erase(messengerParticipantId);
    // The completer is a local, so the waiting calls get the failure even when the repository is
    // gone; the rethrow serves this call's own caller.
    lookup.fail(std::current_exception());
    throw;
  }
}

QCoro::Task<ParticipantEntity> ParticipantsRepositoryImpl::lookUp(
    UnifiedObjectId messengerParticipantId, QString displayName, QStringList phones,
    QStringList emails) {
  const std::weak_ptr<const bool> alive = _alive;
  auto reading = _ds->getParticipantByMessengerParticipantId(messengerParticipantId);
  auto known = co_await std::move(reading);
  // No member is needed for this answer, so it comes before the check. A person found by account
  // is answered as stored: the name, phones and e-mails given are not merged in.
  if (known) co_return std::move(*known);
  core::requireAlive(alive, kParticipantsName);

  const QStringList normalised = normalisedPhones(phones);
  // With neither phone nor e-mail there is nothing to find another account's person by, so no turn
  // is needed.
  if (normalised.isEmpty() && emails.isEmpty()) {
    co_return co_await create(messengerParticipantId, displayName, normalised, emails);
  }
  // From the search to the write, one account at a time: two accounts sharing a phone,
  // looked up together, must meet in one person.
  auto turn = _mergeOrCreate.acquire();
  // The guard lives until this coroutine ends, which covers the awaited creation or merge. If A
  // and B share a phone, A finds nobody and creates person 7; only then does B search, find 7 and
  // join it. As a creation may wait for the contacts import, later turns can wait for it too.
  const auto guard = co_await std::move(turn);
  core::requireAlive(alive, kParticipantsName);
  // E-mails come before phones here but after them in lookUp and create; both are QStringList, so
  // a swap would compile.
  auto searching = _ds->searchExistingParticipant(emails, normalised);
  auto existing = co_await std::move(searching);
  core::requireAlive(alive, kParticipantsName);
  if (!existing) {
    co_return co_await create(messengerParticipantId, displayName, normalised, emails);
  }
  auto merging = _ds->mergeWithAnotherMessengerData(
      existing->id, {messengerParticipantId, displayName, normalised, emails});
  co_return co_await std::move(merging);
}

// Expects phones already normalised, as lookUp passes them. A matching contact overrides the name
// the messenger gave and supplies the photo and the link; its phones and e-mails are joined with
// the account's.
QCoro::Task<ParticipantEntity> ParticipantsRepositoryImpl::create(
    UnifiedObjectId messengerParticipantId, QString displayName, QStringList phones,
    QStringList emails) {
  const std::weak_ptr<const bool> alive = _alive;
  auto ready = _contactsReady.wait();
  co_await ready;
  core::requireAlive(alive, kParticipantsName);
  auto finding = _contacts.getContactByQuery(displayName, emails, phones);
  const auto contact = co_await std::move(finding);
  core::requireAlive(alive, kParticipantsName);

  CreateParticipantEntity request{.messengerParticipantIds = {messengerParticipantId},
                                  .displayName = displayName,
                                  .phones = phones,
                                  .emails = emails};
  if (contact) {
    request.displayName = contact->displayName;
    request.photoLocalUrl = contact->photoLocalUrl;
    request.contactId = contact->id;
    // The contact's numbers are normalised first so that they compare equal to the account's.
    // Contact numbers P1 and P2 with account numbers P2 and P3 give P1, P2, P2, P3, and P1, P2, P3
    // once duplicates are removed below.
    request.phones = normalisedPhones(contact->phones) + phones;
    request.emails = contact->emails + emails;
  }
  request.phones.removeDuplicates();
  request.emails.removeDuplicates();
  auto creating = _ds->createParticipant(std::move(request));
  co_return co_await std::move(creating);
}

// Waits for a running look-up of the account, which may itself create the person, and passes on
// its failure. A person read from the database here is neither published nor indexed, so
// getParticipantIdByMessengerParticipantId does not learn of it.
QCoro::Task<std::optional<ParticipantEntity>> ParticipantsRepositoryImpl::getSavedParticipant(
    UnifiedObjectId messengerParticipantId) {
  if (const auto it = _lookups.find(messengerParticipantId); it != _lookups.end()) {
    auto pending = it->second.wait();
    co_return co_await pending;
  }
  if (auto person = held(messengerParticipantId)) co_return person;
  auto reading = _ds->getParticipantByMessengerParticipantId(std::move(messengerParticipantId));
  co_return co_await std::move(reading);
}

std::optional<qint64> ParticipantsRepositoryImpl::getParticipantIdByMessengerParticipantId(
    const UnifiedObjectId& messengerParticipantId) const {
  const auto it = _index.constFind(messengerParticipantId);
  if (it == _index.cend()) return std::nullopt;
  return it.value();
}

// Renames or creates the contact first, then writes the person, so that the row can take the new
// contact's id. No photo given means the stored one stays.
QCoro::Task<> ParticipantsRepositoryImpl::updateParticipantPrimaryInfo(
    qint64 participantId, QString displayName, std::optional<QString> photoLocalUrl,
    PrimaryInfoOptions options) {
  const std::weak_ptr<const bool> alive = _alive;
  // Shared with updateParticipantSecondaryInfo. Both write a row built from the held person, so
  // overlapping ones would put back each other's old values.
  auto turn = _updates.acquire();
  const auto guard = co_await std::move(turn);
  core::requireAlive(alive, kParticipantsName);
  if (!_participants.value(participantId)) co_return;
  // Read only once the turn has come, so it includes what the update before it stored.
  const ParticipantEntity person = *_participants.value(participantId);

  const bool changed = person.displayName != displayName;
  std::optional<QString> contactId = person.contactId;
  if (changed && options.createContactIfChanged) {
    _logger.d("displayNameChanged: true, contactId: " + textOrNull(contactId));
    // Without a contact, one is created only if the person has phones; with neither contact nor
    // phones, the address book is left alone.
    if (!contactId && !person.phones.isEmpty()) {
      _logger.d("creating contact: " + displayName);
      auto creating = _contacts.createContact(displayName, person.phones);
      const auto contact = co_await std::move(creating);
      core::requireAlive(alive, kParticipantsName);
      // A failed creation answers none; the person is then stored under the new name without a
      // link.
      if (contact) contactId = contact->id;
      _logger.d("created contact: " + textOrNull(contactId));
    } else if (contactId) {
      _logger.d("updating contact: " + *contactId);
      auto renaming = _contacts.updateContact(*contactId, displayName);
      co_await std::move(renaming);
      core::requireAlive(alive, kParticipantsName);
      _logger.d("updated contact: " + *contactId);
    }
  }
  // The modules mirror names without a location: the one the user typed stays.
  auto writing =
      _ds->updateParticipant(participantId,
                             {displayName, person.bio, options.location.value_or(person.location),
                              photoLocalUrl ? photoLocalUrl : person.photoLocalUrl, contactId},
                             changed);
  const ParticipantEntity stored = co_await std::move(writing);
  core::requireAlive(alive, kParticipantsName);
  // What is published is the person as the database returned it, not the values passed in.
  _participants.addById(participantId, stored);
}

QCoro::Task<> ParticipantsRepositoryImpl::updateParticipantSecondaryInfo(qint64 participantId,
                                                                         QString bio) {
  const std::weak_ptr<const bool> alive = _alive;
  auto turn = _updates.acquire();
  const auto guard = co_await std::move(turn);
  core::requireAlive(alive, kParticipantsName);
  if (!_participants.value(participantId)) co_return;
  const ParticipantEntity person = *_participants.value(participantId);
  // Only the bio is new; the other values are repeated from the held person.
  auto writing = _ds->updateParticipant(
      participantId,
      {person.displayName, bio, person.location, person.photoLocalUrl, person.contactId}, false);
  const ParticipantEntity stored = co_await std::move(writing);
  core::requireAlive(alive, kParticipantsName);
  _participants.addById(participantId, stored);
}

}  // namespace lumra::features
