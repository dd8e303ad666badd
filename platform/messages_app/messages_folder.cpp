/*
 * Looks the folder up anew at each call; only an unset variable selects the default.
 */
#include "platform/messages_app/messages_folder.h"

#include <QDir>

namespace lumra::platform {

QString messagesFolder() {
  return qEnvironmentVariable("LUMRA_MESSAGES_FOLDER",
                              QDir::homePath() + QStringLiteral("/Library/Messages"));
}

}  // namespace lumra::platform
