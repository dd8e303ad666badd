#pragma once

#include <QString>

namespace lumra::platform {

// Where the Messages app keeps "chat.db": $LUMRA_MESSAGES_FOLDER, else "Library/Messages" in
// the home folder.
QString messagesFolder();

}  // namespace lumra::platform
