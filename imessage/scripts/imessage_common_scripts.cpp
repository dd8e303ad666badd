/*
 * Holds the fixed AppleScript texts that control the Messages app and builds the one line that
 * varies with the service.
 */
#include "imessage/scripts/imessage_common_scripts.h"

#include <QStringList>

#include "core/errors.h"

namespace lumra::imessage {

const QString ImessageCommonScripts::start = QStringLiteral(
    "tell application \"Messages\"\n    if not running then\n        activate\n        delay "
    "0.5\n    end if\n    close every window\nend tell\n");

const QString ImessageCommonScripts::close =
    QStringLiteral("tell application \"Messages\"\n    close every window\nend tell\n");

const QString ImessageCommonScripts::reopen =
    QStringLiteral("tell application \"Messages\"\n    reopen\n    activate\nend tell\n");

const QString ImessageCommonScripts::restart =
    QStringLiteral("tell application \"Messages\"\n    quit\n    delay 3\n    reopen\nend tell\n");

QString ImessageCommonScripts::buildServiceScript(const QString& service) {
  static const QStringList constants = {QStringLiteral("iMessage"), QStringLiteral("SMS"),
                                        QStringLiteral("RCS")};
  // The service goes into the script unquoted, so this exact, case-sensitive list keeps other text
  // from becoming script code: "sms" is refused.
  if (!constants.contains(service))
    throw core::Error("Unsupported service: " + service.toStdString());
  // "SMS" gives `set targetService to 1st account whose service type = SMS`, with no line end; the
  // caller adds it.
  return QStringLiteral("set targetService to 1st account whose service type = ") + service;
}

}  // namespace lumra::imessage
