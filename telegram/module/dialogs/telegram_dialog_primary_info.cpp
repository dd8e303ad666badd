/*
 * Gives a dialog row its title and avatar from two sources that change on their own: a directory
 * record (a person or a group) and the chat's Telegram photo. title() and avatar() read the
 * current values on each call, and a change of either source only tells the listeners to ask
 * again. dispose() ends both subscriptions and disposes the avatar notifier, which each object
 * owns.
 */
#include "telegram/module/dialogs/telegram_dialog_primary_info.h"

#include "features/participants/participant_entity_extension.h"

namespace lumra::telegram {

namespace {

std::optional<core::DialogAvatar> telegramPhoto(const TelegramDialogAvatarNotifier& avatar) {
  if (const auto& path = avatar.value()) return core::DialogAvatar{*path};
  return std::nullopt;
}

}  // namespace

// The avatar is listened to through _avatar, since the parameter has been moved from and is null
// by then; this relies on _avatar being declared before the subscriptions.
TelegramPersonalDialogPrimaryInfo::TelegramPersonalDialogPrimaryInfo(
    ParticipantHolder& participant, std::unique_ptr<TelegramDialogAvatarNotifier> avatar,
    QString fallbackTitle)
    : _participant(participant),
      _avatar(std::move(avatar)),
      _fallbackTitle(std::move(fallbackTitle)),
      _participantSubscription(participant.listen([this](const auto&) { notifyListeners(); })),
      _avatarSubscription(_avatar->listen([this](const auto&) { notifyListeners(); })) {}

std::optional<QString> TelegramPersonalDialogPrimaryInfo::title() const {
  // A loaded person with an empty name counts as nameless, so the row shows the chat's title and
  // not a blank.
  if (const auto& person = _participant.value(); person && !person->displayName.isEmpty())
    return person->displayName;
  return _fallbackTitle;
}

std::optional<core::DialogAvatar> TelegramPersonalDialogPrimaryInfo::avatar() const {
  if (const auto& person = _participant.value())
    if (auto photo = features::photoProvider(*person)) return photo;
  return telegramPhoto(*_avatar);
}

void TelegramPersonalDialogPrimaryInfo::updateTitle(QString title) {
  _fallbackTitle = std::move(title);
  notifyListeners();
}

void TelegramPersonalDialogPrimaryInfo::dispose() {
  // Both callbacks capture this, so they are cancelled before the notifier and the base class are
  // disposed.
  _participantSubscription.cancel();
  _avatarSubscription.cancel();
  _avatar->dispose();
  DialogPrimaryInfo::dispose();
}

TelegramGroupDialogPrimaryInfo::TelegramGroupDialogPrimaryInfo(
    features::GroupsRepository::Groups::Holder& group,
    std::unique_ptr<TelegramDialogAvatarNotifier> avatar)
    : _group(group),
      _avatar(std::move(avatar)),
      _groupSubscription(group.listen([this](const auto&) { notifyListeners(); })),
      _avatarSubscription(_avatar->listen([this](const auto&) { notifyListeners(); })) {}

std::optional<QString> TelegramGroupDialogPrimaryInfo::title() const {
  if (const auto& group = _group.value()) return group->name();
  return std::nullopt;
}

std::optional<core::DialogAvatar> TelegramGroupDialogPrimaryInfo::avatar() const {
  if (const auto& group = _group.value())
    if (auto photo = group->photoProvider()) return photo;
  return telegramPhoto(*_avatar);
}

void TelegramGroupDialogPrimaryInfo::dispose() {
  _groupSubscription.cancel();
  _avatarSubscription.cancel();
  _avatar->dispose();
  DialogPrimaryInfo::dispose();
}

}  // namespace lumra::telegram
