/*
 * Pins the exact AppleScript text that the application hands to Messages. The constant scripts are
 * compared character by character, while the fallback send script is built from a chat guid and a
 * message, so its tests cover how the guid is split, how the text is quoted and which guids are
 * refused by an exception.
 */
#include <gtest/gtest.h>

#include "core/errors.h"
#include "imessage/scripts/imessage_common_scripts.h"
#include "imessage/scripts/messages_imessage_scripts.h"

namespace lumra::imessage {
namespace {

TEST(IMessageScriptsTest, TheFixedScriptsAreVerbatim) {
  // The scripts are held by reference and compared whole, so a changed indent or a lost final
  // newline also fails.
  const struct {
    const QString& script;
    const char* text;
  } cases[] = {
      {ImessageCommonScripts::start,
       "tell application \"Messages\"\n    if not running then\n        activate\n        delay "
       "0.5\n    end if\n    close every window\nend tell\n"},
      {ImessageCommonScripts::close,
       "tell application \"Messages\"\n    close every window\nend tell\n"},
      {ImessageCommonScripts::reopen,
       "tell application \"Messages\"\n    reopen\n    activate\nend tell\n"},
      {ImessageCommonScripts::restart,
       "tell application \"Messages\"\n    quit\n    delay 3\n    reopen\nend tell\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.script, QString::fromUtf8(c.text));
}

// The part before ";-;" becomes the bare word SMS, while the address and the message go inside
// quotes. There each quote and backslash gains a backslash: Say "hi" \o/ is written as Say \"hi\"
// \\o/.
TEST(IMessageScriptsTest, TheFallbackNamesTheServiceAsAConstantAndEscapesItsTexts) {
  EXPECT_EQ(MessagesIMessageScripts::sendMessageFallback("SMS;-;+15550100", "Say \"hi\" \\o/"),
            "tell application \"Messages\"\n"
            "    set targetService to 1st account whose service type = SMS\n"
            "    set targetBuddy to participant \"+15550100\" of targetService\n"
            "    send \"Say \\\"hi\\\" \\\\o/\" to targetBuddy\n"
            "end tell\n");
  // An empty text sends nothing; a bare address goes to iMessage.
  EXPECT_EQ(MessagesIMessageScripts::sendMessageFallback("a@b.com", ""),
            "tell application \"Messages\"\n"
            "    set targetService to 1st account whose service type = iMessage\n"
            "    set targetBuddy to participant \"a@b.com\" of targetService\n"
            "end tell\n");
}

// The service stands unquoted in the script, where escaping cannot help, so an unknown name must
// throw before a script is returned. In the last case everything before ";-;" is the service, and
// the error repeats it unchanged.
TEST(IMessageScriptsTest, TheFallbackRefusesGroupsAndUnknownServices) {
  const struct {
    QString guid;
    std::string error;
  } cases[] = {
      {"iMessage;+;chat123456",
       "Can't use the send message (fallback) script to text a group chat!"},
      {"Jabber;-;a@b.com", "Unsupported service: Jabber"},
      {"iMessage\" & (do shell script \"id\") & \";-;+1555",
       "Unsupported service: iMessage\" & (do shell script \"id\") & \""},
  };
  for (const auto& c : cases) {
    try {
      MessagesIMessageScripts::sendMessageFallback(c.guid, "hi");
      // Reached when nothing was thrown; it records the failure and lets the remaining cases run.
      ADD_FAILURE() << "built for " << c.guid.toStdString();
    } catch (const core::Error& error) {
      EXPECT_EQ(error.what(), c.error);
    }
  }
}

}  // namespace
}  // namespace lumra::imessage
