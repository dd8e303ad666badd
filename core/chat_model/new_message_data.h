#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "core/chat_model/enums.h"
#include "core/ids/unified_object_id.h"

namespace lumra::core {

struct NewMessageAttachment {
  QString path;  // absolute
  NewMessageAttachmentType type;
};

// What a module announces for every new message it sees.
struct NewMessageData {
  UnifiedObjectId messageId;
  UnifiedObjectId dialogId;
  std::optional<QString> senderName{};
  bool isOutgoing = false;
  std::optional<QString> text{};
  std::vector<NewMessageAttachment> attachments{};
};

}  // namespace lumra::core
