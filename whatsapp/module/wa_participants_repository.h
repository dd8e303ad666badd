#pragma once

#include <QString>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/chat_model/participant_entity.h"
#include "core/chat_module/messenger_participants_repository.h"
#include "core/completer.h"
#include "core/observable.h"
#include "features/participants/participants_repository.h"
#include "whatsapp/models/chat_model.h"
#include "whatsapp/models/contact_model.h"
#include "whatsapp/module/whatsapp_wid.h"

class QNetworkAccessManager;

namespace lumra::whatsapp {

class WhatsappClient;

// WhatsApp accounts as persons of the people directory: found or created from the page's
// contact, then given the contact's name, photo and "about" text; group members page by page.
// An account is asked of the page once at a time, and one whose contact the page could not give
// is not asked again until the page reports ready or the dialogs sync. GUI thread only.
class WaParticipantsRepository final : public core::MessengerParticipantsRepository {
 public:
  // Contact photos go to the "avatars" folder of `cacheFolder`, fetched through `network`.
  WaParticipantsRepository(WhatsappClient& client, QString cacheFolder,
                           features::ParticipantsRepository& people,
                           QNetworkAccessManager& network);

  // A group's members are fetched once and kept for the life of the repository; a personal
  // chat has none. Offsets count persons already listed, not members: a member without a
  // person leaves no gap that would make the next page repeat someone, and a person reached
  // through two members is listed once.
  QCoro::Task<std::vector<qint64>> getParticipantIds(core::UnifiedObjectId dialogId, int offset,
                                                     int limit) override;
  QCoro::Task<std::optional<core::UnifiedObjectId>> findDialogIdWithSameParticipants(
      std::vector<core::UnifiedObjectId> participantIds) override;
  // A personal chat's id is the partner's account id.
  QCoro::Task<std::optional<core::UnifiedObjectId>> findPersonalDialogForParticipant(
      core::UnifiedObjectId messengerParticipantId) override;
  QCoro::Task<std::optional<qint64>> getParticipantIdForPersonalDialog(
      core::UnifiedObjectId dialogId) override;
  QCoro::Task<std::optional<qint64>> getParticipantId(
      core::UnifiedObjectId messengerParticipantId) override;

  QString avatarsFolder() const;

  // The accounts whose contact the page could not give are asked again from here on.
  void forgetUnavailableContacts();

 private:
  QCoro::Task<std::optional<qint64>> participantOf(WidModel wid);
  QCoro::Task<std::optional<qint64>> lookUpParticipant(WidModel wid);
  QCoro::Task<> updateFromContact(core::ParticipantEntity person, ContactModel contact);
  QCoro::Task<std::optional<QString>> contactPhoto(ContactModel contact);

  WhatsappClient& _client;
  QString _cacheFolder;
  features::ParticipantsRepository& _people;
  QNetworkAccessManager& _network;
  struct GroupMembers {
    std::vector<ParticipantModel> members;
    // The distinct persons of members[0, resolvedMembers), in member order.
    std::vector<qint64> persons;
    std::unordered_set<qint64> listed;
    std::size_t resolvedMembers = 0;
  };
  std::unordered_map<WhatsappWid, GroupMembers> _groupMembers;
  // The look-ups of accounts without a saved person, by serialized id, while they run: a chat
  // asks for the same author once per row.
  std::unordered_map<QString, core::Completer<std::optional<qint64>>> _lookUps;
  std::unordered_set<QString> _unavailable;
  core::Subscription _readySubscription;
  // Updates run on their own and may outlive the repository.
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::whatsapp
