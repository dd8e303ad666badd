#pragma once

#include <QStringList>
#include <functional>

#include "conversation/chat/conversation_services.h"
#include "core/chat_module/messenger_participants_repository.h"
#include "core/clock.h"
#include "core/events/send_later_mode_hand_off.h"
#include "core/logging/app_logger.h"
#include "telegram/engine/media/message_type_utils.h"

class QWidget;

namespace lumra::telegram {

class TgDialogsRepository;
class TgSendLaterRepository;

// What the Telegram chat view reads from the scopes and the module; it owns none of it.
struct TelegramChatServices {
  conversation::ConversationServices& conversation;
  TgDialogsRepository& dialogs;
  // Null when the module has none.
  core::MessengerParticipantsRepository* participants;
  TgSendLaterRepository& sendLater;
  const MessageTypeUtils& messageTypeUtils;
  // Brings the palette's send-later mode also to a view that opens after it was sent.
  core::SendLaterModeHandOff& sendLaterMode;
  // What the rows' content views log with and time by.
  core::AppLogger& logger;
  core::Clock& clock;
  // Asks the user for files to attach; empty when they chose none.
  std::function<QStringList(QWidget* parent)> pickFiles;
};

}  // namespace lumra::telegram
