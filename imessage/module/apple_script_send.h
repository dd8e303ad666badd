#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>

#include "platform/process/process_runner.h"

namespace lumra::imessage {

// Whether `chat.db` shows the text sent since the first run.
using SentCheck = std::function<QCoro::Task<bool>()>;

// One text to one chat through the Messages app: the file-based script; on a time-out or the
// error 1002 a restart of Messages and one more try; then the fallback script. After a time-out
// or 1002 the text may have gone out all the same: each further run asks `alreadySent` first,
// and none runs once it answers true. Fails with core::Error whose text is what the user is
// shown: the last error, cut down to the message of an `osascript` "execution error: ". GUI
// thread.
QCoro::Task<> sendWithAppleScript(platform::ProcessRunner& processes, QString chatGuid,
                                  QString text, SentCheck alreadySent);

// The message of the last "execution error: " in `error`, up to its ". ("; other texts whole.
QString userFacingScriptError(const QString& error);

}  // namespace lumra::imessage
