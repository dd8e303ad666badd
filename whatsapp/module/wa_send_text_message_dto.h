#pragma once

#include "core/chat_model/send_message_dto.h"

namespace lumra::whatsapp {

// A text with the id it goes out under: sent again under that id after an unknown outcome, it
// answers the first send instead of making a second copy.
struct WaSendTextMessageDTO : core::SendTextMessageDTO {
  WaSendTextMessageDTO(core::UnifiedObjectId dialogId, QString messageText, QString sendId)
      : SendTextMessageDTO(std::move(dialogId), std::move(messageText)),
        sendId(std::move(sendId)) {}

  QString sendId;
};

}  // namespace lumra::whatsapp
