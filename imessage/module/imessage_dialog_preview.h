#pragma once

#include <QString>
#include <memory>

#include "core/dialogs/last_message_preview.h"
#include "imessage/models/message_model.h"

namespace lumra::imessage {

// The line under a chat's title: the message's text, else what its first attachment with a
// file is ("Audio Message", "Photo" or "3 Photos", the file's name or "3 Files"). The rich line
// starts with "You: " for the user's own message and shows a small picture of an image.
std::shared_ptr<core::LastMessagePreview> toLastMessagePreview(const MessageModel& message);

// The plain text of that line.
QString previewTextOf(const MessageModel& message);

}  // namespace lumra::imessage
