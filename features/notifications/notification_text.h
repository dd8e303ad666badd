#pragma once

#include <QString>

#include "core/chat_model/new_message_data.h"
#include "core/dialogs/unified_dialog_entity.h"

namespace lumra::features {

// The notification's title: the dialog's title, else its messenger's name.
QString notificationTitle(const core::UnifiedDialogEntity& dialog);

// The notification's body: the text; else a count of the attachments by the first one's kind;
// in a group, with the sender's name in front when the message has a text; else
// "New Message".
QString notificationBody(const core::NewMessageData& message, bool isGroup);

}  // namespace lumra::features
