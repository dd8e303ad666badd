/*
 * Turns a chat record from the page into an inbox dialog and keeps its preview line current.
 * Changes to the last message, its edits and its author's record all end in setPreviewOf, which
 * holds the message and one subscription to the author. The first showing fills in the title,
 * starts the first page of messages on its own, and for a group goes on to the stored record and
 * photo. The loaders suspend at the page or the database, so they check isDisposed() on resuming
 * before they change anything.
 */
#include "whatsapp/module/whatsapp_dialog_entity.h"

#include <QDir>
#include <QFile>

#include "core/fire_and_forget.h"
#include "features/groups/groups_repository.h"
#include "whatsapp/client/whatsapp_client.h"
#include "whatsapp/module/wa_message_preview.h"
#include "whatsapp/module/wa_photos.h"
#include "whatsapp/module/whatsapp_message_id.h"
#include "whatsapp/module/whatsapp_wid.h"

namespace lumra::whatsapp {

namespace {

// The page's mute expiration: -1 muted without end, otherwise the end in seconds since 1970
// (0, not muted, is an end long past).
constexpr qint64 kMutedWithoutEnd = -1;

}  // namespace

std::shared_ptr<WhatsappDialogEntity> WhatsappDialogEntity::fromChat(
    const ChatModel& chat, const WhatsappDialogServices& services, DraftHolder& draft,
    std::unique_ptr<WaChatMessagesState> messagesState,
    NotificationSettingsHolder& notificationSettings) {
  // With -1 the flag is true and no end is set. With 1700000000 the flag is false and the end is
  // 14 November 2023, 22:13:20 UTC.
  const bool mutedWithoutEnd = chat.muteExpiration == kMutedWithoutEnd;
  core::DialogFields fields{
      .messengerId = core::MessengerId::whatsapp,
      .id = toObjectId(chat.id),
      .dialogType = chat.isGroup() ? core::DialogType::group : core::DialogType::user,
      .primaryInfo = std::make_shared<core::DefaultDialogPrimaryInfo>(chat.title, chat.isGroup()),
      .unreadCount = static_cast<int>(chat.unreadCount),
      .date = chat.timestamp,
      .nativeMutedValue = mutedWithoutEnd,
      .nativeMutedUntilValue =
          mutedWithoutEnd ? std::nullopt
                          : std::optional(QDateTime::fromSecsSinceEpoch(chat.muteExpiration)),
  };
  auto entity = std::make_shared<WhatsappDialogEntity>(
      std::move(fields), services, draft, std::move(messagesState), notificationSettings);
  // Must come after make_shared: setPreviewOf takes weak_from_this(), which is still empty inside
  // the constructor, so the author watch would never find the entity.
  entity->setPreviewOf(chat.lastMessage);
  return entity;
}

WhatsappDialogEntity::WhatsappDialogEntity(core::DialogFields fields,
                                           const WhatsappDialogServices& services,
                                           DraftHolder& draft,
                                           std::unique_ptr<WaChatMessagesState> messagesState,
                                           NotificationSettingsHolder& notificationSettings)
    : UnifiedDialogEntity(std::move(fields), notificationSettings, &draft),
      _services(services),
      _messagesState(std::move(messagesState)) {}

void WhatsappDialogEntity::onTimestampChanged(QDateTime time) {
  setDate(std::move(time));
  notifyListeners();
}

void WhatsappDialogEntity::onLastMessageChanged(std::optional<MessageModel> message) {
  setPreviewOf(std::move(message));
  notifyListeners();
}

void WhatsappDialogEntity::onLastMessageEdited(const MessageEditData& edit) {
  const auto& preview = lastMessagePreview();
  if (!preview || preview->messageId() != toObjectId(edit.message.id)) return;
  // The new text travels beside the message in the edit, so it is put into a copy, which then
  // replaces the kept message as well as the preview.
  auto edited = edit.message;
  edited.rawBody = edit.newBody;
  onLastMessageChanged(std::move(edited));
}

// Leaves notifyListeners() to its callers. The old author's subscription ends first, so a change
// to that person's record can't rebuild a line that now belongs to another message.
void WhatsappDialogEntity::setPreviewOf(std::optional<MessageModel> message) {
  _authorSubscription.cancel();
  _lastMessage = std::move(message);
  if (!_lastMessage) {
    setLastMessagePreview(nullptr);
    return;
  }
  // The group line names its author as the person's record reads: a new name builds it again.
  const std::weak_ptr<UnifiedDialogEntity> weak = weak_from_this();
  // Both lambdas hold the entity weakly, since its own subscription must not keep it alive. A
  // disposed entity may still be held elsewhere, hence the second check.
  AuthorRecordWatch watchAuthor = [weak](auto& record) {
    const auto self = std::static_pointer_cast<WhatsappDialogEntity>(weak.lock());
    if (!self || self->isDisposed()) return;
    self->_authorSubscription = record.listen([weak](const auto&) {
      const auto self = std::static_pointer_cast<WhatsappDialogEntity>(weak.lock());
      if (!self || self->isDisposed()) return;
      // The argument is a copy, so setPreviewOf can move it back into _lastMessage.
      self->onLastMessageChanged(self->_lastMessage);
    });
  };
  setLastMessagePreview(
      toLastMessagePreview(*_lastMessage, isGroup(), _services.people, std::move(watchAuthor)));
}

QCoro::Task<> WhatsappDialogEntity::loadAdditionalData(QPointer<QObject> view,
                                                       core::DialogRecords& records) {
  // Keeps the entity alive across every await below, including those in loadGroupRecord and
  // loadGroupAvatar, which hold no pointer of their own. It doesn't prevent disposal, so that is
  // still checked.
  const auto self = shared_from_this();
  auto title = primaryInfo()->title();
  auto binding = UnifiedDialogEntity::loadAdditionalData(view, records);
  co_await std::move(binding);
  if (isDisposed()) co_return;
  if (!title) {
    auto fetching = _services.client.getChatById(id().toNativeValueString());
    const auto chat = co_await std::move(fetching);
    if (isDisposed()) co_return;
    title = chat.title;
  }
  // Not awaited, so a slow message page doesn't hold up the group's record and photo.
  core::fireAndForget(loadFirstPage(), "loading a WhatsApp chat's first page");
  if (!isGroup()) co_return;
  auto loading = loadGroupRecord(std::move(title));
  co_await std::move(loading);
}

QCoro::Task<> WhatsappDialogEntity::loadFirstPage() {
  const std::weak_ptr<UnifiedDialogEntity> weak = weak_from_this();
  auto loading = _messagesState->loadFirstPage();
  co_await std::move(loading);
  const auto self = weak.lock();
  // The lock is tested first because isDisposed() reads the entity, which may be gone: this
  // coroutine runs detached and holds it only weakly.
  if (!self || isDisposed()) co_return;
  // An empty page leaves the present preview alone; passing none on would remove it.
  if (auto newest = _messagesState->newestMessage()) onLastMessageChanged(std::move(newest));
}

QCoro::Task<> WhatsappDialogEntity::loadGroupRecord(std::optional<QString> title) {
  auto& groups = _services.groups;
  auto getting = groups.getGroup(id(), title.value_or(QString::fromLatin1(kUnknownChat)));
  const auto group = co_await std::move(getting);
  if (isDisposed()) co_return;
  auto shownName = group.name();
  // Only the placeholder is replaced: a record named "Unknown chat" becomes "Family" once that
  // title is known, while a record with any other name keeps it.
  if (shownName == QLatin1String(kUnknownChat) && title) {
    auto renaming = groups.updateGroup(group.id, {.name = *title, .photoPath = group.photoPath});
    co_await std::move(renaming);
    if (isDisposed()) co_return;
    shownName = *title;
  }
  if (group.photoPath && !group.photoPath->isEmpty()) co_return;
  const auto folder =
      QDir(_services.applicationSupportFolder).filePath(QString::fromLatin1(kGroupAvatarsFolder));
  auto fetching = loadGroupAvatar(folder);
  const auto photo = co_await std::move(fetching);
  if (!photo || isDisposed()) co_return;
  // Uses shownName because `group` was read before the renaming; its own name could put the
  // placeholder back.
  auto storing = groups.updateGroup(group.id, {.name = shownName, .photoPath = photo});
  co_await std::move(storing);
}

QCoro::Task<std::optional<QString>> WhatsappDialogEntity::loadGroupAvatar(QString folder) {
  // A new start or a sign-out disposes the entity, then frees the client: an answer queued
  // before that still resumes here.
  auto fetching = _services.client.getContactById(id().toNativeValueString());
  const auto contact = co_await std::move(fetching);
  if (isDisposed()) co_return std::nullopt;
  // The id is the page's: the photo function keeps its file inside the folder.
  const auto file = photoFileOf(folder, contact.id.serialized);
  const bool present = QFile::exists(file);
  QDir().mkpath(folder);
  if (present) co_return file;
  auto asking = _services.client.getProfilePicUrl(contact.id.serialized);
  const auto url = co_await std::move(asking);
  if (!url || isDisposed()) co_return std::nullopt;
  auto downloading = fetchPhoto(_services.network, *url, folder, contact.id.serialized);
  // Disposal during the download is caught by loadGroupRecord, which checks before storing the
  // path.
  co_return co_await std::move(downloading);
}

// Running loaders aren't cancelled here; they find isDisposed() true when they resume.
void WhatsappDialogEntity::dispose() {
  _authorSubscription.cancel();
  _messagesState->dispose();
  UnifiedDialogEntity::dispose();
}

}  // namespace lumra::whatsapp
