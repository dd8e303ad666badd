/*
 * Defines each category object the header declares; the string is the name QtLogBridge compares
 * and, for messages it routes, puts before the text.
 */
#include "core/logging/log_categories.h"

namespace lumra::core {

Q_LOGGING_CATEGORY(lcCore, "lumra.core")
Q_LOGGING_CATEGORY(lcPlatform, "lumra.platform")
Q_LOGGING_CATEGORY(lcFeatures, "lumra.features")
Q_LOGGING_CATEGORY(lcInbox, "lumra.inbox")
Q_LOGGING_CATEGORY(lcConversation, "lumra.conversation")
Q_LOGGING_CATEGORY(lcTelegram, "lumra.telegram")
Q_LOGGING_CATEGORY(lcWhatsapp, "lumra.whatsapp")
Q_LOGGING_CATEGORY(lcImessage, "lumra.imessage")

}  // namespace lumra::core
