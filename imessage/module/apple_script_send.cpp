/*
 * Sends a text through Messages by running AppleScript: first a script that is given the text in a
 * file, then, if the error points to a hang, the same script after a restart, and last a fallback
 * script. Each step returns its failure as a text, or null for success. Only a failure left after
 * the fallback is thrown, shortened for the user.
 */
#include "imessage/module/apple_script_send.h"

#include <optional>

#include "core/errors.h"
#include "imessage/scripts/imessage_common_scripts.h"
#include "imessage/scripts/messages_imessage_scripts.h"
#include "imessage/utils/imessage_utils.h"
#include "imessage/utils/message_file.h"

namespace lumra::imessage {

namespace {

using Failure = std::optional<QString>;

constexpr char kFileScriptFailed[] = "Failed to send via file-based script: ";
constexpr char kFallbackFailed[] = "Failed to send via fallback script: ";
constexpr char kExecutionError[] = "execution error: ";

// A runner that cannot start is a failure; so is a non-zero exit when `failedPrefix` is given.
QCoro::Task<Failure> run(platform::ProcessRunner& processes, QString script,
                         std::optional<QString> failedPrefix) {
  QString startFailure;
  try {
    const auto result = co_await IMessageUtils::executeAppleScript(processes, script);
    // Without a prefix a non-zero exit counts as success.
    if (result.exitCode == 0 || !failedPrefix) co_return std::nullopt;
    co_return *failedPrefix + result.standardError;
  } catch (const platform::ProcessStartError& error) {
    startFailure = QString::fromUtf8(error.what());
  }
  co_return startFailure;
}

// Messages that hangs answers "timed out" or -1002 until it is restarted.
bool worthARestart(const QString& error) {
  return error.toLower().contains(QLatin1String("timed out")) ||
         error.contains(QLatin1String("1002"));
}

QCoro::Task<Failure> sendByFallback(platform::ProcessRunner& processes, QString chatGuid,
                                    QString text) {
  QString script;
  try {
    // A core::Error from building the script becomes a returned failure, so it is reported the
    // same way as a failed run.
    script = MessagesIMessageScripts::sendMessageFallback(chatGuid, text);
  } catch (const core::Error& refused) {
    co_return QString::fromUtf8(refused.what());
  }
  co_return co_await run(processes, script, QString::fromLatin1(kFallbackFailed));
}

}  // namespace

// `processes` is a reference and must outlive the task. `alreadySent` may be called twice, each
// time for a fresh look.
QCoro::Task<> sendWithAppleScript(platform::ProcessRunner& processes, QString chatGuid,
                                  QString text, SentCheck alreadySent) {
  // Lives until the coroutine ends, since the script that names its path can run a second time.
  const MessageFile file(text);
  const auto script = MessagesIMessageScripts::sendMessageFromFile(file.path(), chatGuid);
  const auto fileScriptFailed = QString::fromLatin1(kFileScriptFailed);
  auto failure = co_await run(processes, script, fileScriptFailed);
  if (failure && worthARestart(*failure)) {
    // Messages that timed out may have sent before it did: each further run looks first.
    auto looking = alreadySent();
    if (co_await std::move(looking)) co_return;
    // No prefix is given, so a non-zero exit of the restart is ignored and the script still runs
    // again; only a runner that cannot start skips that.
    failure = co_await run(processes, ImessageCommonScripts::restart, std::nullopt);
    if (!failure) failure = co_await run(processes, script, fileScriptFailed);
    if (failure) {
      auto lookingAgain = alreadySent();
      if (co_await std::move(lookingAgain)) co_return;
    }
  }
  // Reached directly when the first error does not call for a restart. The result replaces the
  // earlier failure, so a success here ends without an exception.
  if (failure) failure = co_await sendByFallback(processes, chatGuid, text);
  if (failure) throw core::Error(userFacingScriptError(*failure).toStdString());
}

QString userFacingScriptError(const QString& error) {
  const QLatin1String marker(kExecutionError);
  // Keeps what lies between the last marker and ". (": "1:2: execution error: No chat. (-5)" gives
  // "No chat". An error without the marker comes back whole, prefix included.
  const auto at = error.lastIndexOf(marker);
  if (at < 0) return error;
  const auto message = error.mid(at + marker.size());
  const auto end = message.indexOf(QLatin1String(". ("));
  return end < 0 ? message : message.left(end);
}

}  // namespace lumra::imessage
