#pragma once

#include <functional>
#include <memory>

#include "core/dialogs/last_message_preview.h"
#include "features/participants/participants_repository.h"
#include "whatsapp/models/message_model.h"

namespace lumra::whatsapp {

// Told, while a group preview's rich line is built, of the person record the line names, so
// that whoever shows the line can build it again when the record changes.
using AuthorRecordWatch =
    std::function<void(features::ParticipantsRepository::ParticipantsNotifier::Holder& record)>;

// The line under a chat's title: the message's text, else its type's name ("Image"). The rich
// line of a group names the writer: "You: " for the user, else the person the directory holds
// for the author, shown as that person's record reads when the line is built.
std::shared_ptr<core::LastMessagePreview> toLastMessagePreview(
    const MessageModel& message, bool isGroup, features::ParticipantsRepository& people,
    AuthorRecordWatch watchAuthor = {});

// The plain text of that line.
QString previewTextOf(const MessageModel& message);

}  // namespace lumra::whatsapp
