/*
 * Builds the AppleScript source that sends a text through Messages; nothing is run here. One
 * script reads the text from a file and looks for its target itself, while the fallback carries
 * the text inline and addresses a single participant. Both pass their outside strings through
 * literal(), except the service, which buildServiceScript() checks against a fixed list.
 */
#include "imessage/scripts/messages_imessage_scripts.h"

#include "core/errors.h"
#include "imessage/scripts/imessage_common_scripts.h"
#include "imessage/utils/imessage_utils.h"

namespace lumra::imessage {

namespace {

// The enclosing quotes are added after escaping, so they stay real delimiters.
QString literal(const QString& text) {
  return u'"' + IMessageUtils::escapeOsaExp(text) + u'"';
}

}  // namespace

QString MessagesIMessageScripts::sendMessageFromFile(const QString& messageFile,
                                                     const QString& chatGuid) {
  // The script sets `messageSent` only after a `send` returns, so SMS is tried when the iMessage
  // buddy lookup or send raised an error. A failed send to a chat that was found is not caught and
  // ends the script. Both literals are filled in by one arg() call, so a "%2" inside the file path
  // is not taken for a placeholder.
  return QStringLiteral(
             "set messageFile to POSIX file %1\n"
             "set theMessage to read messageFile as «class utf8»\n"
             "set targetChat to %2\n"
             "set messageSent to false\n"
             "tell application \"Messages\"\n"
             "    set targetService to 1st service whose service type = iMessage\n"
             "    set theChat to missing value\n"
             "    repeat with aChat in chats of targetService\n"
             "        if id of aChat is targetChat then\n"
             "            set theChat to aChat\n"
             "            exit repeat\n"
             "        end if\n"
             "    end repeat\n"
             "    if theChat is not missing value then\n"
             "        send theMessage to theChat\n"
             "        set messageSent to true\n"
             "    else\n"
             "        try\n"
             "            set targetBuddy to buddy targetChat of targetService\n"
             "            send theMessage to targetBuddy\n"
             "            set messageSent to true\n"
             "        on error\n"
             "            if not messageSent then\n"
             "                try\n"
             "                    set smsService to 1st service whose service type = SMS\n"
             "                    set targetBuddy to buddy targetChat of smsService\n"
             "                    send theMessage to targetBuddy\n"
             "                    set messageSent to true\n"
             "                on error\n"
             "                    error \"Failed to send message to \" & targetChat\n"
             "                end try\n"
             "            end if\n"
             "        end try\n"
             "    end if\n"
             "end tell\n")
      .arg(literal(messageFile), literal(chatGuid));
}

QString MessagesIMessageScripts::sendMessageFallback(const QString& chatGuid, const QString& text) {
  const auto address = IMessageUtils::getAddressFromInput(chatGuid);
  // An address that starts with "chat" is taken for a group, which has no single participant to
  // send to.
  if (address.startsWith(QLatin1String("chat")))
    throw core::Error("Can't use the send message (fallback) script to text a group chat!");
  const auto service =
      ImessageCommonScripts::buildServiceScript(IMessageUtils::getServiceFromInput(chatGuid));
  // Joined by concatenation, so percent signs in the address or text need no care.
  QString script = QStringLiteral("tell application \"Messages\"\n    ") + service +
                   QStringLiteral("\n    set targetBuddy to participant ") + literal(address) +
                   QStringLiteral(" of targetService\n");
  // With an empty text the script still resolves the service and participant but sends nothing.
  if (const auto send = buildMessageScript(text); !send.isEmpty())
    script += QStringLiteral("    ") + send + u'\n';
  return script + QStringLiteral("end tell\n");
}

// The line relies on `targetBuddy` having been set earlier in the same `tell` block.
QString MessagesIMessageScripts::buildMessageScript(const QString& text) {
  if (text.isEmpty()) return {};
  return QStringLiteral("send ") + literal(text) + QStringLiteral(" to targetBuddy");
}

}  // namespace lumra::imessage
