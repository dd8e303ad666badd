#pragma once

#include <memory>

#include "core/dialogs/dialog_primary_info.h"
#include "features/groups/groups_repository.h"
#include "features/participants/participants_repository.h"
#include "telegram/module/dialogs/telegram_dialog_avatar_notifier.h"

namespace lumra::telegram {

// A private or secret chat named and pictured by its person in the people directory: the
// person's name, else the chat's Telegram title; the person's photo, else the chat's Telegram
// photo. The person's holder belongs to the directory and must outlive it. GUI thread only.
class TelegramPersonalDialogPrimaryInfo final : public core::DialogPrimaryInfo {
 public:
  using ParticipantHolder = features::ParticipantsRepository::ParticipantsNotifier::Holder;

  TelegramPersonalDialogPrimaryInfo(ParticipantHolder& participant,
                                    std::unique_ptr<TelegramDialogAvatarNotifier> avatar,
                                    QString fallbackTitle);

  std::optional<QString> title() const override;
  std::optional<core::DialogAvatar> avatar() const override;
  bool isGroup() const override { return false; }

  // Telegram's new title of the chat, shown while the person has no name.
  void updateTitle(QString title);
  void dispose() override;

 private:
  const ParticipantHolder& _participant;
  std::unique_ptr<TelegramDialogAvatarNotifier> _avatar;
  QString _fallbackTitle;
  core::Subscription _participantSubscription;
  core::Subscription _avatarSubscription;
};

// A group or channel named and pictured by its group record: the record's shown name; the
// record's photo, else the chat's Telegram photo. The record's holder belongs to the groups
// store and must outlive it. GUI thread only.
class TelegramGroupDialogPrimaryInfo final : public core::DialogPrimaryInfo {
 public:
  TelegramGroupDialogPrimaryInfo(features::GroupsRepository::Groups::Holder& group,
                                 std::unique_ptr<TelegramDialogAvatarNotifier> avatar);

  // None while the record is not loaded.
  std::optional<QString> title() const override;
  std::optional<core::DialogAvatar> avatar() const override;
  bool isGroup() const override { return true; }

  void dispose() override;

 private:
  const features::GroupsRepository::Groups::Holder& _group;
  std::unique_ptr<TelegramDialogAvatarNotifier> _avatar;
  core::Subscription _groupSubscription;
  core::Subscription _avatarSubscription;
};

}  // namespace lumra::telegram
