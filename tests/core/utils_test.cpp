/*
 * Checks the stateless text helpers for phone numbers, email addresses and times through tables of
 * inputs and expected results. The time helpers get "now" or the date as an argument, so the
 * results do not depend on when the tests run.
 */
#include "core/utils/utils.h"

#include <gtest/gtest.h>

namespace lumra::core {
namespace {

TEST(UtilsTest, PhoneNumbers) {
  struct Case {
    QString input;
    bool isPhoneNumber;
    QString formatted;
    QString prepared;
  };
  // The first two rows lack the leading plus: they do not count as phone numbers and formatting
  // returns them unchanged, yet preparing turns both into +79161234567. Text without a number
  // passes through untouched.
  const std::vector<Case> cases{
      // A Russian mobile written nationally, with the trunk 8, parentheses and dashes.
      {"8 (916) 123-45-67", false, "8 (916) 123-45-67", "+79161234567"},
      {"7 916 123 45 67", false, "7 916 123 45 67", "+79161234567"},
      {"+79161234567", true, "+7 (916) 123-45-67", "+79161234567"},
      // A British mobile: the national form's trunk 0 is dropped.
      {"+447911123456", true, "+44 7911 123456", "+447911123456"},
      {"+44 7911 123456", true, "+44 7911 123456", "+447911123456"},
      {"not a number", false, "not a number", "not a number"},
      {"", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.toStdString());
    EXPECT_EQ(Utils::isPhoneNumber(c.input), c.isPhoneNumber);
    EXPECT_EQ(Utils::tryFormatPhoneNumber(c.input), c.formatted);
    EXPECT_EQ(Utils::preparePhoneNumber(c.input), c.prepared);
  }
  // A country code followed by too few digits for a number of that country.
  EXPECT_FALSE(Utils::isPhoneNumber("+4400000"));
}

TEST(UtilsTest, Emails) {
  // The whole string must match, so a trailing space or newline is enough to reject it. A
  // one-letter top-level domain and non-ASCII letters fail too.
  const std::vector<std::pair<QString, bool>> cases{
      {"ada.lovelace+inbox@mail.example.org", true},
      {"a_b%c@x-y.io", true},
      {"ada@example.c", false},
      {"ada @example.com", false},
      {"ada@example.com ", false},
      {"ada@example.com\n", false},
      {"josé@example.com", false},
      {"ада@example.com", false},
      {"ada@", false},
      {"", false},
  };
  for (const auto& [text, valid] : cases) {
    EXPECT_EQ(Utils::isEmail(text), valid) << text.toStdString();
  }
}

QDateTime local(int month, int day, int hour, int minute, int second = 0) {
  return QDateTime(QDate(2024, month, day), QTime(hour, minute, second), Qt::LocalTime);
}

TEST(UtilsTest, ReminderAndScheduleTimes) {
  const QDateTime now = local(12, 3, 21, 5);
  // Less than 60 seconds either way is "Just now": 59 seconds ago still is, 60 gives 09:04pm.
  // After that the calendar day decides, so 23:59 on the day before shows a date although it is
  // under 24 hours ago.
  const std::vector<std::pair<QDateTime, QString>> reminders{
      {now.addSecs(-30), "Just now"},      {now.addSecs(30), "Just now"},
      {now.addSecs(-59), "Just now"},      {now.addSecs(-60), "09:04pm"},
      {now.addSecs(-2 * 3600), "07:05pm"}, {local(12, 3, 0, 30), "12:30am"},
      {local(12, 2, 23, 59), "Dec 2"},     {local(1, 17, 9, 0), "Jan 17"},
  };
  for (const auto& [date, text] : reminders) {
    EXPECT_EQ(Utils::getReminderTime(date, now), text) << date.toString().toStdString();
  }

  // Hours are not padded here, unlike the 09:04pm of the reminder list.
  EXPECT_EQ(Utils::getScheduledMessageTime(now), "Dec 3 at 9:05 PM");
  EXPECT_EQ(Utils::getScheduledMessageTime(local(7, 14, 9, 30)), "Jul 14 at 9:30 AM");
  EXPECT_EQ(Utils::getReminderTileTime(now), "Dec 3, 9:05pm");
  EXPECT_EQ(Utils::getReminderTileTime(local(7, 14, 12, 0)), "Jul 14, 12:00pm");
  // Shown in local time whatever zone the date came in.
  EXPECT_EQ(Utils::getReminderTileTime(now.toUTC()), "Dec 3, 9:05pm");
}

}  // namespace
}  // namespace lumra::core
