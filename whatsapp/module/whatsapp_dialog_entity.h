#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "core/dialogs/unified_dialog_entity.h"
#include "whatsapp/client/whatsapp_event.h"
#include "whatsapp/models/chat_model.h"
#include "whatsapp/module/wa_chat_messages_state.h"

class QNetworkAccessManager;

namespace lumra::features {
class GroupsRepository;
class ParticipantsRepository;
}  // namespace lumra::features

namespace lumra::whatsapp {

class WhatsappClient;

// What every WhatsApp dialog of the account reaches, handed over by the dialogs repository's
// factory from the root scope; all of it outlives the dialogs.
struct WhatsappDialogServices {
  WhatsappClient& client;
  features::GroupsRepository& groups;
  features::ParticipantsRepository& people;
  QNetworkAccessManager& network;
  // Group photos go to its "group_avatars" folder.
  QString applicationSupportFolder;
};

// One WhatsApp chat in the inbox, built from the page's chat record and kept up to date by the
// dialogs repository. Shown for the first time, it completes its title, loads its first page of
// messages and, for a group, its group record and photo. Owns the chat's message list.
// GUI thread only.
class WhatsappDialogEntity final : public core::UnifiedDialogEntity {
 public:
  static constexpr auto kUnknownChat = "Unknown chat";
  static constexpr auto kGroupAvatarsFolder = "group_avatars";

  static std::shared_ptr<WhatsappDialogEntity> fromChat(
      const ChatModel& chat, const WhatsappDialogServices& services, DraftHolder& draft,
      std::unique_ptr<WaChatMessagesState> messagesState,
      NotificationSettingsHolder& notificationSettings);

  WhatsappDialogEntity(core::DialogFields fields, const WhatsappDialogServices& services,
                       DraftHolder& draft, std::unique_ptr<WaChatMessagesState> messagesState,
                       NotificationSettingsHolder& notificationSettings);

  WaChatMessagesState& messagesState() { return *_messagesState; }

  void onTimestampChanged(QDateTime time);
  // None removes the preview.
  void onLastMessageChanged(std::optional<MessageModel> message);
  // Only an edit of the previewed message changes the preview.
  void onLastMessageEdited(const MessageEditData& edit);

  QCoro::Task<> loadAdditionalData(QPointer<QObject> view, core::DialogRecords& records) override;

  void dispose() override;

 private:
  void setPreviewOf(std::optional<MessageModel> message);
  QCoro::Task<> loadFirstPage();
  QCoro::Task<> loadGroupRecord(std::optional<QString> title);
  // The group's photo in the avatars folder, fetched unless it is there already; none when
  // the page has no picture.
  QCoro::Task<std::optional<QString>> loadGroupAvatar(QString folder);

  WhatsappDialogServices _services;
  std::unique_ptr<WaChatMessagesState> _messagesState;
  // The previewed message, kept to build its line again when its author's record changes.
  std::optional<MessageModel> _lastMessage;
  core::Subscription _authorSubscription;
};

}  // namespace lumra::whatsapp
