/*
 * Maps WhatsApp accounts to person ids of the people directory and lists a group's members by
 * those ids. Single requests and group pages alike go through participantOf, which tries the saved
 * person, then joins a running look-up or starts lookUpParticipant. That asks the page for the
 * contact, gets a person for it from the directory and leaves updateFromContact running on its
 * own. Since the repository may go during an await, _alive is tested before members are used
 * again.
 */
#include "whatsapp/module/wa_participants_repository.h"

#include <QDir>
#include <algorithm>

#include "core/await_all.h"
#include "core/fire_and_forget.h"
#include "core/require_alive.h"
#include "core/utils/utils.h"
#include "whatsapp/client/whatsapp_client.h"
#include "whatsapp/module/wa_photos.h"
#include "whatsapp/whatsapp_logging.h"

namespace lumra::whatsapp {

namespace {

constexpr auto kParticipantsOwner = "WaParticipantsRepository";

}  // namespace

WaParticipantsRepository::WaParticipantsRepository(WhatsappClient& client, QString cacheFolder,
                                                   features::ParticipantsRepository& people,
                                                   QNetworkAccessManager& network)
    : _client(client), _cacheFolder(std::move(cacheFolder)), _people(people), _network(network) {
  // A page ready again may know contacts it could not give before.
  _readySubscription = _client.eventsStream().listen([this](const WhatsappEvent& event) {
    if (std::holds_alternative<ReadyEvent>(event)) forgetUnavailableContacts();
  });
}

void WaParticipantsRepository::forgetUnavailableContacts() {
  _unavailable.clear();
}

QString WaParticipantsRepository::avatarsFolder() const {
  return QDir(_cacheFolder).filePath(QStringLiteral("avatars"));
}

// Resolves only as many members as the page needs. Example: with offset 0 and limit 10, members 0
// to 9 give 8 persons, so members 10 to 19 are resolved too; if that makes 17, persons 0 to 9 are
// returned. The next call, with offset 10, wants 20 and goes on from member 20.
QCoro::Task<std::vector<qint64>> WaParticipantsRepository::getParticipantIds(
    core::UnifiedObjectId dialogId, int offset, int limit) {
  const auto chat = dialogId.as<WhatsappWid>();
  std::weak_ptr<const void> alive = _alive;
  auto kept = _groupMembers.find(chat);
  if (kept == _groupMembers.end()) {
    auto fetching = _client.getChatById(chat.nativeValue().serialized);
    const auto fetched = co_await std::move(fetching);
    core::requireAlive(alive, kParticipantsOwner);
    // Nothing is kept in this case, so the next request fetches the chat again.
    if (!fetched.groupMetadata) co_return std::vector<qint64>{};
    // If another request added the entry during the fetch, try_emplace keeps that one with the
    // progress made on it.
    kept = _groupMembers.try_emplace(chat, GroupMembers{.members = fetched.groupMetadata->participants})
               .first;
  }
  // (Entries are never removed, so `group` stays valid across the awaits.)
  auto& group = kept->second;
  const auto from = std::size_t(std::max(offset, 0));
  const auto wanted = from + std::size_t(std::max(limit, 0));
  // At least one, so the loop moves on even with limit 0, where an offset beyond the listed
  // persons still makes it run.
  const auto batch = std::size_t(std::max(limit, 1));
  // Members are resolved a page's worth at a time, side by side, until the page is full.
  while (group.persons.size() < wanted && group.resolvedMembers < group.members.size()) {
    // Compared after the await: if another request has moved resolvedMembers, this batch is
    // dropped and the loop condition is tested anew, as the page may be full by then.
    const auto start = group.resolvedMembers;
    const auto end = std::min(group.members.size(), start + batch);
    std::vector<QCoro::Task<std::optional<qint64>>> lookUps;
    for (auto i = start; i < end; ++i) lookUps.push_back(participantOf(group.members[i].id));
    auto all = core::awaitAll(std::move(lookUps));
    const auto found = co_await std::move(all);
    core::requireAlive(alive, kParticipantsOwner);
    // Another page request resolved these members meanwhile.
    if (group.resolvedMembers != start) continue;
    for (const auto& id : found)
      if (id && group.listed.insert(*id).second) group.persons.push_back(*id);
    // No await lies between adding the persons and this line, so other requests never see a batch
    // half counted.
    group.resolvedMembers = end;
  }
  // Both ends are cut to the list, so an offset past its end gives an empty page.
  const auto first = std::min(from, group.persons.size());
  const auto last = std::min(wanted, group.persons.size());
  co_return std::vector<qint64>(group.persons.begin() + first, group.persons.begin() + last);
}

QCoro::Task<std::optional<core::UnifiedObjectId>>
WaParticipantsRepository::findDialogIdWithSameParticipants(
    std::vector<core::UnifiedObjectId> participantIds) {
  // A single account needs no request, because its personal chat has the same id.
  if (participantIds.size() == 1) co_return participantIds.front().as<WhatsappWid>();
  QStringList serialized;
  for (const auto& id : participantIds) serialized << id.as<WhatsappWid>().nativeValue().serialized;
  auto lookUp = _client.getChatIdWithExactParticipantIds(serialized);
  const auto chat = co_await std::move(lookUp);
  if (!chat) co_return std::nullopt;
  co_return toObjectId(*chat);
}

QCoro::Task<std::optional<core::UnifiedObjectId>>
WaParticipantsRepository::findPersonalDialogForParticipant(
    core::UnifiedObjectId messengerParticipantId) {
  co_return messengerParticipantId.as<WhatsappWid>();
}

QCoro::Task<std::optional<qint64>> WaParticipantsRepository::getParticipantIdForPersonalDialog(
    core::UnifiedObjectId dialogId) {
  return participantOf(dialogId.as<WhatsappWid>().nativeValue());
}

QCoro::Task<std::optional<qint64>> WaParticipantsRepository::getParticipantId(
    core::UnifiedObjectId messengerParticipantId) {
  return participantOf(messengerParticipantId.as<WhatsappWid>().nativeValue());
}

// The saved person comes first, so an account that has one is answered even if its id contains
// "lid" or was noted as unavailable. From the search in _lookUps to the emplace there is no await,
// so two callers cannot both start a look-up for one id. Those who join a running one get its
// answer or its failure.
QCoro::Task<std::optional<qint64>> WaParticipantsRepository::participantOf(WidModel wid) {
  // (Tasks are named before they are awaited: g++ 12 mishandles temporaries of a co_await.)
  std::weak_ptr<const void> alive = _alive;
  auto lookUp = _people.getSavedParticipant(toObjectId(wid));
  const auto saved = co_await std::move(lookUp);
  if (saved) co_return saved->id;
  core::requireAlive(alive, kParticipantsOwner);
  // Such ids carry no phone number.
  if (wid.serialized.contains(u"lid")) co_return std::nullopt;
  if (_unavailable.contains(wid.serialized)) co_return std::nullopt;
  if (const auto running = _lookUps.find(wid.serialized); running != _lookUps.end()) {
    auto answer = running->second.wait();
    co_return co_await answer;
  }

  // Copied because wid is moved into the look-up below, while the entry must still be erased under
  // this id.
  const QString key = wid.serialized;
  core::Completer<std::optional<qint64>> shared;
  _lookUps.emplace(key, shared);
  try {
    auto looking = lookUpParticipant(std::move(wid));
    const auto person = co_await std::move(looking);
    core::requireAlive(alive, kParticipantsOwner);
    // The entry is erased and a missing contact noted before the waiters are answered, so one that
    // asks again meets the new state.
    _lookUps.erase(key);
    // Only an answer without a person is noted. A look-up that throws, for instance because the
    // directory failed, leaves the account open to the next request.
    if (!person) _unavailable.insert(key);
    shared.complete(person);
    co_return person;
  } catch (...) {
    // The map goes with the repository, but the completer is held here too, so the waiters hear of
    // the failure either way.
    if (!alive.expired()) _lookUps.erase(key);
    shared.fail(std::current_exception());
    throw;
  }
}

// None when the page cannot give the account's contact.
QCoro::Task<std::optional<qint64>> WaParticipantsRepository::lookUpParticipant(WidModel wid) {
  std::weak_ptr<const void> alive = _alive;
  std::optional<ContactModel> contact;
  try {
    auto fetched = _client.getContactById(wid.serialized);
    contact = co_await std::move(fetched);
  } catch (const std::exception& error) {
    qCInfo(lcWhatsappModule) << "contact" << wid.serialized << "unavailable:" << error.what();
  }
  // Tested outside the try, so that a repository that is gone is not taken for a contact that
  // cannot be had.
  core::requireAlive(alive, kParticipantsOwner);
  if (!contact) co_return std::nullopt;

  // The contact's number is preferred to the user part of its id. If the result is no phone
  // number, the directory is asked with an empty list of phones.
  const auto phone = core::Utils::preparePhoneNumber(
      contact->number.value_or(contact->id.user.value_or(QString())));
  QStringList phones;
  if (core::Utils::isPhoneNumber(phone)) phones << phone;
  auto found = _people.fetchParticipantByMessengerParticipant(toObjectId(wid),
                                                              contact->displayName(), phones, {});
  const auto person = co_await std::move(found);
  core::requireAlive(alive, kParticipantsOwner);
  // The id is answered without waiting for this; name, photo and "about" text follow later.
  core::fireAndForget(updateFromContact(person, *contact), "updating a WhatsApp contact's person");
  co_return person.id;
}

// Nobody waits for this: a failure, or the repository going meanwhile, is only noted.
QCoro::Task<> WaParticipantsRepository::updateFromContact(core::ParticipantEntity person,
                                                          ContactModel contact) {
  std::weak_ptr<const void> alive = _alive;
  try {
    // The contact's name replaces only a bare phone number that is not marked as changed, so a
    // name someone chose stays.
    const bool takeName = !person.displayNameChanged &&
                          core::Utils::isPhoneNumber(person.displayName) &&
                          contact.optionalName().has_value();
    const bool wantsPhoto = !person.photoLocalUrl || person.photoLocalUrl->isEmpty();
    std::optional<QString> photo;
    if (wantsPhoto) {
      auto fetched = contactPhoto(contact);
      photo = co_await std::move(fetched);
      core::requireAlive(alive, kParticipantsOwner);
    }
    std::optional<QString> about;
    // Asked for only while the bio is empty, so a text already there is not overwritten.
    if (person.bio.isEmpty()) {
      auto asked = _client.getContactAboutInfo(contact.id.serialized);
      about = co_await std::move(asked);
      core::requireAlive(alive, kParticipantsOwner);
    }
    // The page's answers are all in before this first write, so an error while asking leaves the
    // person untouched. The call takes name and photo together, so a name that is to stay is
    // passed as it was.
    if (takeName || wantsPhoto) {
      const auto name = takeName ? contact.displayName() : person.displayName;
      auto updated = _people.updateParticipantPrimaryInfo(
          person.id, name, photo, {.createContactIfChanged = false, .location = QString()});
      co_await std::move(updated);
      core::requireAlive(alive, kParticipantsOwner);
    }
    if (about) {
      auto updated = _people.updateParticipantSecondaryInfo(person.id, *about);
      co_await std::move(updated);
    }
  } catch (const std::exception& error) {
    qCInfo(lcWhatsappModule) << "updating person" << person.id << "stopped:" << error.what();
  }
}

// A photo that cannot be had leaves the person's photo as it is.
QCoro::Task<std::optional<QString>> WaParticipantsRepository::contactPhoto(ContactModel contact) {
  std::weak_ptr<const void> alive = _alive;
  auto asked = _client.getProfilePicUrl(contact.id.serialized);
  const auto url = co_await std::move(asked);
  core::requireAlive(alive, kParticipantsOwner);
  if (!url) co_return std::nullopt;
  try {
    auto fetched = fetchPhoto(_network, *url, avatarsFolder(), contact.id.serialized);
    co_return co_await std::move(fetched);
  } catch (const core::Error& error) {
    qCInfo(lcWhatsappModule) << "photo of" << contact.id.serialized
                             << "unavailable:" << error.what();
  }
  co_return std::nullopt;
}

}  // namespace lumra::whatsapp
