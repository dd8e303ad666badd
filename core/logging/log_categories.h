#pragma once

#include <QLoggingCategory>

// One Qt logging category per area. Code logs with qCDebug/qCInfo/qCWarning/qCCritical on its
// area's category; QtLogBridge hands every such message to AppLoggerImpl. A narrower area
// declares its own with Q_DECLARE_LOGGING_CATEGORY in a header of its folder and
// Q_LOGGING_CATEGORY("lumra.<area>.<part>") in its source; the bridge routes it the same way.
namespace lumra::core {

Q_DECLARE_LOGGING_CATEGORY(lcCore)
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcFeatures)
Q_DECLARE_LOGGING_CATEGORY(lcInbox)
Q_DECLARE_LOGGING_CATEGORY(lcConversation)
Q_DECLARE_LOGGING_CATEGORY(lcTelegram)
Q_DECLARE_LOGGING_CATEGORY(lcWhatsapp)
Q_DECLARE_LOGGING_CATEGORY(lcImessage)

}  // namespace lumra::core
