#pragma once

#include <QCoroTask>
#include <QString>

#include "platform/process/process_runner.h"

namespace lumra::imessage {

// One text to one chat through the Messages app: the file-based script; on a time-out or the
// error 1002 a restart of Messages and one more try; then the fallback script. Fails with
// core::Error whose text is what the user is shown: the last error, cut down to the message
// of an `osascript` "execution error: ". GUI thread.
QCoro::Task<> sendWithAppleScript(platform::ProcessRunner& processes, QString chatGuid,
                                  QString text);

// The message of the last "execution error: " in `error`, up to its ". ("; other texts whole.
QString userFacingScriptError(const QString& error);

}  // namespace lumra::imessage
