/*
 * Checks the helpers around sending through Messages: normalizing addresses, splitting chat guids,
 * escaping text for AppleScript, shortening script errors, starting the script runner and holding
 * a message in a temporary file. Most are pure functions tested by tables of input and expected
 * output. The runner test replaces the process with a recorder, and the file test works on the
 * real file system.
 */
#include "imessage/utils/imessage_utils.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include "core/errors.h"
#include "imessage/module/apple_script_send.h"
#include "imessage/utils/message_file.h"
#include "support/test_support.h"

namespace lumra::imessage {
namespace {

using lumra::testing::await;

struct Case {
  QString input;
  QString expected;
};

// An input with "@" is lowercased and loses its spaces and the stray "!", but keeps "_", "-" and
// dots. Without "@" just digits and "+" remain, so "tel: 555.123", a tab and "4" give 5551234.
TEST(IMessageUtilsTest, SlugifyKeepsWhatMessagesCompares) {
  const Case cases[] = {
      {"+1 (555) 123-4567", "+15551234567"},
      {" John.Doe@Example.COM", "john.doe@example.com"},
      {"Jo hn_x-y@Ex ample.com!", "john_x-y@example.com"},
      {"tel: 555.123\t4", "5551234"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IMessageUtils::slugifyAddress(c.input), c.expected) << c.input.toStdString();
}

TEST(IMessageUtilsTest, AddressFormats) {
  struct FormatCase {
    QString input;
    AddressFormat format;
    QString expected;
  };
  // Without options a valid number becomes "+", country code and digits, a ten-digit one being
  // read as American. The pretty form drops the country code for American numbers and keeps it for
  // the British one. An email address is slugified even when the pretty form is asked for.
  const FormatCase cases[] = {
      {"2025550143", {}, "+12025550143"},
      {"(202) 555-0143", {}, "+12025550143"},
      {"2025550143", {.pretty = true}, "(202) 555-0143"},
      {"+1 202 555 0143", {.pretty = true}, "(202) 555-0143"},
      {"+44 7911 123456", {}, "+447911123456"},
      {"+44 7911 123456", {.pretty = true}, "+44 7911 123456"},
      {"+44 7911 123456", {.preSlugged = true}, "+447911123456"},
      {"John@Example.com ", {.pretty = true}, "john@example.com"},
      // No valid number without "+": slugified, never given a stranger's "+1".
      {"abc 123", {}, "123"},
      {"555-1234", {}, "5551234"},
      {"hello", {}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IMessageUtils::getiMessageAddressFormat(c.input, c.format), c.expected)
        << c.input.toStdString();
}

TEST(IMessageUtilsTest, RegionsAndGuidParts) {
  // The region follows from the calling code; an empty or unparsable input falls back to US.
  const Case regions[] = {{"", "US"},
                          {"+442071838750", "GB"},
                          {"+12025550143", "US"},
                          {"+33612345678", "FR"},
                          {"not a number", "US"}};
  for (const auto& c : regions)
    EXPECT_EQ(IMessageUtils::parsePhoneNumberRegion(c.input), c.expected) << c.input.toStdString();

  // Both separators, ";-;" and ";+;", split a guid. An input without one is wholly the address,
  // and its service is iMessage.
  const struct {
    QString input, address, service;
  } guids[] = {{"SMS;-;+15550100", "+15550100", "SMS"},
               {"iMessage;+;chat123", "chat123", "iMessage"},
               {"a@b.com", "a@b.com", "iMessage"}};
  for (const auto& g : guids) {
    EXPECT_EQ(IMessageUtils::getAddressFromInput(g.input), g.address);
    EXPECT_EQ(IMessageUtils::getServiceFromInput(g.input), g.service);
  }
}

// Backslashes must not be doubled after quotes are escaped: \" would first become \\" and then
// \\\\", which leaves the quote bare and ends the literal. The right result is \\\". A line break
// passes through as it is.
TEST(IMessageUtilsTest, EscapingKeepsTheLiteralClosed) {
  const Case cases[] = {{R"(say "hi")", R"(say \"hi\")"},
                        {R"(a\b)", R"(a\\b)"},
                        {R"(\")", R"(\\\")"},
                        {"line\nbreak", "line\nbreak"}};
  for (const auto& c : cases) EXPECT_EQ(IMessageUtils::escapeOsaExp(c.input), c.expected);
}

// The text after the last "execution error: " is kept, and an ending made of a full stop and a
// number in brackets is removed. "x (-2700)" has no full stop before the bracket, so its number
// stays. A text without the marker is returned whole.
TEST(IMessageUtilsTest, ScriptErrorsAreCutToTheirMessage) {
  const Case cases[] = {
      {"12:140: execution error: Messages got an error: Timed out. (-1712)\n",
       "Messages got an error: Timed out"},
      {"Failed to send via file-based script: 0:9: execution error: Failed to send message to x "
       "(-2700)",
       "Failed to send message to x (-2700)"},
      {"execution error: first. (1) execution error: second. (2)", "second"},
      {"Can't use the send message (fallback) script to text a group chat!",
       "Can't use the send message (fallback) script to text a group chat!"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(userFacingScriptError(c.input), c.expected) << c.input.toStdString();
}

// Records the program and its arguments instead of starting it.
class RecordingRunner final : public platform::ProcessRunner {
 public:
  QCoro::Task<platform::ProcessResult> run(QString program, QStringList arguments) override {
    // The parameters hide the members of the same name, hence this->.
    this->program = program;
    this->arguments = arguments;
    // The nonzero exit code lets the test see that a failed run comes back as a value, not an
    // exception.
    co_return platform::ProcessResult{3, "out", "err"};
  }
  QString program;
  QStringList arguments;
};

// The script holds a quote, a semicolon and line breaks, and must arrive unsplit and unquoted as
// the single argument after -e.
TEST(IMessageUtilsTest, ScriptsRunAsOneArgumentOfTheChosenRunner) {
  RecordingRunner runner;
  const QString script = "tell application \"Messages\"\n\"; rm -rf ~\nend tell";
  // A value inherited from the environment would replace the default program name.
  qunsetenv(IMessageUtils::kOsascriptVariable);
  auto result = await(IMessageUtils::executeAppleScript(runner, script));
  EXPECT_EQ(runner.program, "osascript");
  EXPECT_EQ(runner.arguments, QStringList({"-e", script}));
  EXPECT_EQ(result.exitCode, 3) << "a failed run is a result";

  // The variable is set between two calls in one process, so it has to be read on each call.
  qputenv(IMessageUtils::kOsascriptVariable, "/opt/tools/osascript");
  await(IMessageUtils::executeAppleScript(runner, script));
  EXPECT_EQ(runner.program, "/opt/tools/osascript");
  qunsetenv(IMessageUtils::kOsascriptVariable);
}

TEST(MessageFileTest, AFreshPrivateFileThatGoesWithTheSend) {
  const QString text = "Quote \" backslash \\ 👋🏽\nnext";
  // Declared outside the block because it is checked after the file object is gone.
  QString path;
  {
    MessageFile file(text);
    // Both files hold the same text and are alive together, so they need separate folders to keep
    // the same file name.
    MessageFile other(text);
    path = file.path();
    EXPECT_NE(path, other.path());
    EXPECT_EQ(QFileInfo(path).fileName(), "imessage_message.txt");
    // Destroyed before the message file, so the handle is closed by the time the file is removed.
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), text);
    const auto folder = QFileInfo(QFileInfo(path).path());
    // The mask covers read, write and enter rights for group and others; not one of these bits may
    // be set.
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::ExeOther | QFile::WriteGroup | QFile::WriteOther),
              0)
        << "the temporary folder is shared";
  }
  // Destroying the object removes the file and also the folder made for it.
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).path()));
}

}  // namespace
}  // namespace lumra::imessage
