#pragma once

#include <QDateTime>
#include <memory>
#include <optional>
#include <vector>

#include "core/chat_model/enums.h"
#include "core/chat_model/participant_entity.h"
#include "core/ids/unified_object_id.h"

// Payload types of later parts, only declared here so that core does not depend on them:
// the clipboard content (core's clipboard watcher), a split inbox (the feature store) and the
// chats page's read filter (the inbox). Listeners that read them include their headers.
namespace lumra::core {
class ClipboardMediaData;
}
namespace lumra::features {
struct SplitInboxModel;
}
namespace lumra::inbox {
enum class ChatsReadFilterTabType;
}

namespace lumra::core {

// A message on the app event bus. Listeners receive every event and test its class.
class AppEvent {
 public:
  virtual ~AppEvent() = default;

  template <typename Event>
  const Event* as() const {
    return dynamic_cast<const Event*>(this);
  }
};

// The aggregator marked a dialog read.
struct ChatMarkedDone final : AppEvent {
  explicit ChatMarkedDone(ChatMarkedAsDoneReason reason) : reason(reason) {}
  ChatMarkedAsDoneReason reason;
};

// A messenger module saw an unread count change.
struct UpdatedUnreadCount final : AppEvent {};

// A draft was saved or deleted.
struct DraftsUpdated final : AppEvent {};

struct FocusChat final : AppEvent {
  explicit FocusChat(UnifiedObjectId dialogId) : dialogId(std::move(dialogId)) {}
  UnifiedObjectId dialogId;
};

struct UnfocusChat final : AppEvent {};

struct FocusSplitInbox final : AppEvent {
  explicit FocusSplitInbox(std::shared_ptr<const features::SplitInboxModel> splitInbox)
      : splitInbox(std::move(splitInbox)) {}
  std::shared_ptr<const features::SplitInboxModel> splitInbox;
};

struct UnfocusSplitInbox final : AppEvent {};

struct FocusMessengerSplitInbox final : AppEvent {
  explicit FocusMessengerSplitInbox(MessengerId messengerId) : messengerId(messengerId) {}
  MessengerId messengerId;
};

struct ChangeUnreadFilter final : AppEvent {
  explicit ChangeUnreadFilter(inbox::ChatsReadFilterTabType filter) : filter(filter) {}
  inbox::ChatsReadFilterTabType filter;
};

// A new compose draft, with these persons when given.
struct CreateComposeChat final : AppEvent {
  explicit CreateComposeChat(std::optional<std::vector<ParticipantEntity>> participants = {})
      : participants(std::move(participants)) {}
  std::optional<std::vector<ParticipantEntity>> participants;
};

struct MarkChatDone final : AppEvent {
  explicit MarkChatDone(UnifiedObjectId dialogId) : dialogId(std::move(dialogId)) {}
  UnifiedObjectId dialogId;
};

struct ToggleFocusMode final : AppEvent {};

struct FocusSearch final : AppEvent {};

struct FocusChatInput final : AppEvent {};

// The chat view of `dialogId` composes its next message as scheduled.
struct EnableSendLaterMessageMode final : AppEvent {
  EnableSendLaterMessageMode(QDateTime sendDate, SendLaterMessageType type,
                             UnifiedObjectId dialogId)
      : sendDate(std::move(sendDate)), type(type), dialogId(std::move(dialogId)) {}
  QDateTime sendDate;
  SendLaterMessageType type;
  UnifiedObjectId dialogId;
};

// Scroll to a message.
struct FocusMessage final : AppEvent {
  explicit FocusMessage(UnifiedObjectId messageId) : messageId(std::move(messageId)) {}
  UnifiedObjectId messageId;
};

// Light up the row of a message after scrolling to it.
struct HighlightMessage final : AppEvent {
  explicit HighlightMessage(UnifiedObjectId messageId) : messageId(std::move(messageId)) {}
  UnifiedObjectId messageId;
};

// Pasted or dropped files or image.
struct ClipboardMediaDataEvent final : AppEvent {
  explicit ClipboardMediaDataEvent(std::shared_ptr<const ClipboardMediaData> data)
      : data(std::move(data)) {}
  std::shared_ptr<const ClipboardMediaData> data;
};

// Show a person, by row id, in the side panel.
struct SelectParticipantToShowInPanel final : AppEvent {
  explicit SelectParticipantToShowInPanel(qint64 participantId) : participantId(participantId) {}
  qint64 participantId;
};

struct AddContactPressed final : AppEvent {};

}  // namespace lumra::core
