#pragma once

#include <QString>

namespace lumra::imessage {

// The scripts that send a text. Every text placed in a string literal is escaped.
struct MessagesIMessageScripts {
  // Reads the text from `messageFile` as UTF-8 and sends it to the iMessage chat whose id is
  // `chatGuid`, else to the buddy of that name on iMessage, then on SMS.
  static QString sendMessageFromFile(const QString& messageFile, const QString& chatGuid);
  // Sends `text` to the participant of the guid's address on the guid's service. Fails for a
  // group chat ("Can't use the send message (fallback) script to text a group chat!") and for
  // a service Messages has no constant for.
  static QString sendMessageFallback(const QString& chatGuid, const QString& text);
  // The line that sends `text` to `targetBuddy`; nothing for an empty text.
  static QString buildMessageScript(const QString& text);
};

}  // namespace lumra::imessage
