#pragma once

#include <QString>

#include "whatsapp/models/message_media.h"

namespace lumra::whatsapp {

// Writes downloaded media into the message's own folder in `directory`, named after
// `messageId`, under its formatted name (the page's file name, else `messageId` with the MIME
// type's extension), unless the message's file is there already.
// The bytes go to a side file that takes the name only once complete, so a crash never leaves
// a half file that would be served as the media from then on.
MessageMediaModel storeMedia(const MessageMediaWithDataModel& media, const QString& messageId,
                             const QString& directory);

}  // namespace lumra::whatsapp
