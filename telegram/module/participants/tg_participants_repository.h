#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <vector>

#include "core/chat_module/messenger_participants_repository.h"
#include "features/participants/participants_repository.h"
#include "telegram/module/messages/account_sources.h"

namespace lumra::telegram {

// Telegram users as persons of the people directory: found or created under the user's
// TelegramObjectId with the user's name and phone, given the user's bio once and the user's
// profile photo; who is in a chat, and who is the other side of a private or secret chat.
// Persons of personal chats and first pages of small chats are kept for the repository's life.
// GUI thread only.
class TgParticipantsRepository final : public core::MessengerParticipantsRepository {
 public:
  // A chat by id, fetched once and shared with the dialogs.
  using ChatLookUp = std::function<QCoro::Task<nlohmann::json>(std::int64_t chatId)>;
  static constexpr int kAvatarPriority = 5;

  // A person's photo counts as Telegram's, and is refreshed, when it lies under
  // `telegramFilesFolder` (TDLib's files of every account); photos from elsewhere are kept.
  TgParticipantsRepository(ChatLookUp getChat, AccountSources sources,
                           features::ParticipantsRepository& people, QString telegramFilesFolder);

  // Basic groups, private and secret chats have one page, kept once read; a supergroup's
  // members page by page when Telegram lets them be read, else none.
  QCoro::Task<std::vector<qint64>> getParticipantIds(core::UnifiedObjectId dialogId, int offset,
                                                     int limit) override;
  // One user's private chat; groups are never matched.
  QCoro::Task<std::optional<core::UnifiedObjectId>> findDialogIdWithSameParticipants(
      std::vector<core::UnifiedObjectId> participantIds) override;
  // A private chat's id is its user's id.
  QCoro::Task<std::optional<core::UnifiedObjectId>> findPersonalDialogForParticipant(
      core::UnifiedObjectId messengerParticipantId) override;
  // Fails with the chat type followed by " is not a personal dialog" for a group or channel.
  QCoro::Task<std::optional<qint64>> getParticipantIdForPersonalDialog(
      core::UnifiedObjectId dialogId) override;
  QCoro::Task<std::optional<qint64>> getParticipantId(
      core::UnifiedObjectId messengerParticipantId) override;

 private:
  QCoro::Task<qint64> personOf(std::int64_t userId);
  QCoro::Task<std::vector<qint64>> personsOf(std::vector<std::int64_t> userIds);
  QCoro::Task<std::vector<qint64>> supergroupMembers(std::int64_t supergroupId, int offset,
                                                     int limit);
  // Both run without anyone waiting; a failure is only logged.
  QCoro::Task<> refreshAvatar(std::int64_t userId);
  QCoro::Task<> downloadAvatar(qint64 personId, nlohmann::json user);
  bool isTelegramPhoto(const std::optional<QString>& path) const;

  ChatLookUp _getChat;
  AccountSources _sources;
  features::ParticipantsRepository& _people;
  QString _telegramFilesFolder;
  // By chat id.
  std::unordered_map<std::int64_t, qint64> _personalParticipants;
  std::unordered_map<std::int64_t, std::vector<qint64>> _firstPages;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::telegram
