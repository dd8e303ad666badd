/*
 * Checks how typed English phrases become moments in time, how compact times are rewritten, and
 * which send-later suggestions come out of them. The parser takes a phrase and a reference moment
 * and gives a date, or nothing when it cannot read the phrase. The suggestions put a date read
 * that way above three fixed choices, provided it lies ahead. Reference moments are fixed values
 * passed in by the tests, so the expected dates do not depend on the day of the run.
 */
#include <QLocale>
#include <gtest/gtest.h>

#include "inbox/command_bar/params/date_input_param.h"
#include "inbox/command_bar/params/natural_date_parser.h"
#include "inbox/command_bar/params/send_later_type_input_param.h"
#include "testing/manual_clock/manual_clock.h"
#include "support/test_support.h"

namespace lumra::inbox::test {
namespace {

// Builds a moment in local time; the minutes may be left out for a full hour.
QDateTime at(int year, int month, int day, int hour, int minute = 0) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// Monday 14 December 2026, 10:00.
const QDateTime kMonday = at(2026, 12, 14, 10);

TEST(NaturalDateParserTest, ReadsCasualEnglishDatesForward) {
  struct Case {
    QString text;
    QDateTime reference;
    // Empty when the phrase must not be read as a date.
    std::optional<QDateTime> expected;
  };
  // A weekday or calendar date without a time lands at noon ("friday" is 12:00), while a day
  // counted from now keeps the time of the reference ("tomorrow" is 10:00). What has already
  // passed moves ahead: "9 am" typed at 10:00 means the next day, and "dec 1" means 2027. "friday"
  // is the 18th but "next friday" the 25th. Impossible values such as "feb 30" or month 13 give
  // nothing.
  const std::vector<Case> cases = {
      {"today", kMonday, kMonday},
      {"tonight", kMonday, at(2026, 12, 14, 22)},
      {"tomorrow", kMonday, at(2026, 12, 15, 10)},
      {"Tomorrow 5pm", kMonday, at(2026, 12, 15, 17)},
      {"5pm tomorrow", kMonday, at(2026, 12, 15, 17)},
      {"friday", kMonday, at(2026, 12, 18, 12)},
      {"friday 9am", kMonday, at(2026, 12, 18, 9)},
      {"monday 9am", kMonday, at(2026, 12, 21, 9)},  // today's 9am is gone: next week
      {"monday 11am", kMonday, at(2026, 12, 14, 11)},
      {"next monday at 10", kMonday, at(2026, 12, 21, 10)},
      {"next friday", kMonday, at(2026, 12, 25, 12)},
      {"this wed", kMonday, at(2026, 12, 16, 12)},
      {"in 30 minutes", kMonday, at(2026, 12, 14, 10, 30)},
      {"in 2 hours", kMonday, at(2026, 12, 14, 12)},
      {"in 3 days", kMonday, at(2026, 12, 17, 10)},
      {"in a week", kMonday, at(2026, 12, 21, 10)},
      {"9pm", kMonday, at(2026, 12, 14, 21)},
      {"9 am", kMonday, at(2026, 12, 15, 9)},  // already past today
      {"21:30", kMonday, at(2026, 12, 14, 21, 30)},
      {"9:30 pm", kMonday, at(2026, 12, 14, 21, 30)},
      {"11:30 a", kMonday, at(2026, 12, 14, 11, 30)},
      {"12am", kMonday, at(2026, 12, 15, 0)},
      {"noon", kMonday, at(2026, 12, 14, 12)},
      {"jan 5", kMonday, at(2027, 1, 5, 12)},
      {"jan 5 9:30 am", kMonday, at(2027, 1, 5, 9, 30)},
      {"January 5th at 9pm", kMonday, at(2027, 1, 5, 21)},
      {"5 march 2028", kMonday, at(2028, 3, 5, 12)},
      {"dec 20", kMonday, at(2026, 12, 20, 12)},
      {"dec 1", kMonday, at(2027, 12, 1, 12)},
      {"call mom friday 9am", kMonday, at(2026, 12, 18, 9)},
      // The typed forms after their rewrite: 0915AM, tomorrow and 5pm.
      {"9:15 am", kMonday, at(2026, 12, 15, 9, 15)},
      {"tomorrow 5pm", kMonday, at(2026, 12, 15, 17)},
      // Numeric dates, month first.
      {"1/5", kMonday, at(2027, 1, 5, 12)},
      {"12/20", kMonday, at(2026, 12, 20, 12)},
      {"1/5/2027", kMonday, at(2027, 1, 5, 12)},
      {"2027-01-05", kMonday, at(2027, 1, 5, 12)},
      {"1/5 at 9am", kMonday, at(2027, 1, 5, 9)},
      {"13/5", kMonday, std::nullopt},
      // Spans ahead keep the time of day.
      {"3 days from now", kMonday, at(2026, 12, 17, 10)},
      {"2 hours later", kMonday, at(2026, 12, 14, 12)},
      {"in 2 months", kMonday, at(2027, 2, 14, 10)},
      {"next week", kMonday, at(2026, 12, 21, 10)},
      {"next month", kMonday, at(2027, 1, 14, 10)},
      // Parts of the day at their fixed hours.
      {"tomorrow morning", kMonday, at(2026, 12, 15, 6)},
      {"this afternoon", kMonday, at(2026, 12, 14, 15)},
      {"friday evening", kMonday, at(2026, 12, 18, 20)},
      {"tomorrow night", kMonday, at(2026, 12, 15, 22)},
      {"tonight at 9", kMonday, at(2026, 12, 14, 21)},
      {"tonight at 9:30", kMonday, at(2026, 12, 14, 21, 30)},
      {"friday evening at 7", kMonday, at(2026, 12, 18, 19)},
      {"tomorrow morning at 8", kMonday, at(2026, 12, 15, 8)},
      {"", kMonday, std::nullopt},
      {"soon", kMonday, std::nullopt},
      {"feb 30", kMonday, std::nullopt},
      {"25:00", kMonday, std::nullopt},
      {"13pm", kMonday, std::nullopt},
  };
  for (const auto& c : cases) {
    // Names the phrase in a failure message, as the cases share a single expectation.
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(parseNaturalDate(c.text, c.reference), c.expected);
  }
}

// A form the parser does not fully read would give a moment the user did not type: such a
// phrase gives none.
TEST(NaturalDateParserTest, ReadsSpansWithTimesWordNumbersAndDayWordsWhole) {
  // Friday 18 December 2026, 16:30.
  const QDateTime friday = at(2026, 12, 18, 16, 30);
  // A span in days or weeks leaves the time open, so "at 10am" can be added to it; a span in hours
  // already fixes the time, so "in 2 hours at 5pm" gives nothing. The reference is late on a
  // Friday, so "8 in the morning" falls on Saturday, "friday 9am" a week later, and "the 3rd" in
  // January, because 3 December is over.
  const std::vector<std::pair<QString, std::optional<QDateTime>>> cases = {
      {"in 2 days at 10am", at(2026, 12, 20, 10)},
      {"in 1 week at 9am", at(2026, 12, 25, 9)},
      {"thur 2pm", at(2026, 12, 24, 14)},
      {"weds 10am", at(2026, 12, 23, 10)},
      {"day after tomorrow", at(2026, 12, 20, 16, 30)},
      {"in two hours", at(2026, 12, 18, 18, 30)},
      {"in half an hour", at(2026, 12, 18, 17)},
      {"next week monday", at(2026, 12, 21, 12)},
      {"8 in the morning", at(2026, 12, 19, 8)},
      {"the 3rd at 5pm", at(2027, 1, 3, 17)},
      {"the 3rd of january", at(2027, 1, 3, 12)},
      {"in 2 hours at 5pm", std::nullopt},
      {"two weeks after friday", std::nullopt},
      {"friday jan 8", std::nullopt},
      {"call mom friday 9am", at(2026, 12, 25, 9)},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(parseNaturalDate(text, friday), expected);
  }
}

TEST(NaturalDateParserTest, WeekdaysAfterNextCountFromTheWeekend) {
  // On a weekend "next monday" is the coming one: the 21st, two days after Saturday the 19th.
  // "next sunday" asked on that Saturday skips the very next day and gives the 27th, the same date
  // as when asked on Sunday the 20th.
  const QDateTime saturday = at(2026, 12, 19, 10);
  const QDateTime sunday = at(2026, 12, 20, 10);
  EXPECT_EQ(parseNaturalDate("next saturday", saturday), at(2026, 12, 26, 12));
  EXPECT_EQ(parseNaturalDate("next sunday", saturday), at(2026, 12, 27, 12));
  EXPECT_EQ(parseNaturalDate("next monday", saturday), at(2026, 12, 21, 12));
  EXPECT_EQ(parseNaturalDate("next tuesday", sunday), at(2026, 12, 22, 12));
  EXPECT_EQ(parseNaturalDate("next sunday", sunday), at(2026, 12, 27, 12));
}

TEST(DateInputParamTest, RewritesCompactTimes) {
  // The last two digits are the minutes, so 930pm becomes 9:30 pm and 1000PM becomes 10:00 pm. A
  // leading zero goes, letters become small, and the "and" before a time is dropped. Text without
  // a time comes back as it was.
  const std::vector<std::pair<QString, QString>> cases = {
      {"930pm", "9:30 pm"},          {"0915AM", "9:15 am"},
      {"1130a", "11:30 a"},          {"tomorrow and 5pm", "tomorrow 5pm"},
      {"fri 1000PM", "fri 10:00 pm"}, {"nothing here", "nothing here"},
  };
  for (const auto& [typed, rewritten] : cases) EXPECT_EQ(formatTimeString(typed), rewritten);
}

class DateSuggestionsTest : public ::testing::Test {
 protected:
  // The default locale holds for the whole process. It decides the names of the days and months in
  // the subtitles and the day on which "Next week" falls, so it is pinned here and set to the
  // system's again afterwards.
  DateSuggestionsTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  ~DateSuggestionsTest() override { QLocale::setDefault(QLocale::system()); }

  // A flat copy of a suggestion, so that a whole list can be compared at once.
  struct Row {
    QString title;
    QDateTime date;
    QString subtitle;
    bool operator==(const Row&) const = default;
  };
  std::vector<Row> rows(const QString& query, const QDateTime& now) {
    std::vector<Row> out;
    for (const auto& s : param.suggestionsAt(query, now)) {
      // The cast is unchecked and relies on suggestionsAt giving nothing but DateSuggestion
      // objects.
      const auto& date = static_cast<const DateSuggestion&>(*s);
      // A suggestion without a subtitle is recorded with an empty one.
      out.push_back({date.title(), date.date, date.subtitle().value_or("")});
    }
    return out;
  }

  bool is24 = false;
  // Stands still at the epoch; rows() passes its own moment to suggestionsAt instead.
  lumra::testing::ManualClock clock{std::chrono::system_clock::time_point()};
  DateInputParam param{"Input time to send later", [this] { return is24; }, clock};
};

TEST_F(DateSuggestionsTest, TypedTimeComesAboveTheThreeFixedChoices) {
  // Monday 14 Dec 2026 10:00; the US week starts on Sunday.
  EXPECT_EQ(rows("930pm", kMonday),
            (std::vector<Row>{
                {"9:30 pm", at(2026, 12, 14, 21, 30), "MON, 9:30 PM"},
                {"Two hours from now", at(2026, 12, 14, 12), "MON, 12:00 PM"},
                {"Tomorrow", at(2026, 12, 15, 9), "TUE, 9:00 AM"},
                {"Next week", at(2026, 12, 20, 9), "SUN, 9:00 AM"},
            }));
  // After 21:30 the same text means tomorrow's.
  EXPECT_EQ(rows(" 930pm ", at(2026, 12, 14, 22))[0].date, at(2026, 12, 15, 21, 30));
  // Text that gives no moment ahead adds no row, so the three fixed choices stand alone.
  EXPECT_EQ(rows("", kMonday).size(), 3u);
  EXPECT_EQ(rows("gibberish", kMonday).size(), 3u);
  EXPECT_EQ(rows("today", kMonday).size(), 3u) << "now itself is not ahead";
}

TEST_F(DateSuggestionsTest, TomorrowRollsOverMonthAndYearAndFarDatesShowTheYear) {
  // With nothing typed, index 1 is the "Tomorrow" row. It is always at 9:00, whatever the hour of
  // the reference: from 30 November 18:00 it gives 1 December 9:00.
  const auto tomorrow = rows("", at(2026, 11, 30, 18))[1];
  EXPECT_EQ(tomorrow.date, at(2026, 12, 1, 9));
  const auto newYear = rows("", at(2026, 12, 31, 23))[1];
  EXPECT_EQ(newYear.date, at(2027, 1, 1, 9));
  // Only one day ahead, yet the year is written out because it differs from that of the reference.
  EXPECT_EQ(newYear.subtitle, "JAN 1, 2027, 9:00 AM");

  // Three days ahead: the weekday within the year, the full date across New Year.
  EXPECT_EQ(formatCustomDateTime(at(2026, 12, 17, 9), kMonday, false), "THU, 9:00 AM");
  EXPECT_EQ(formatCustomDateTime(at(2027, 1, 1, 9), at(2026, 12, 29, 9), false),
            "JAN 1, 2027, 9:00 AM");
  // The last argument picks the 24-hour clock: 21:05 rather than 9:05 PM.
  EXPECT_EQ(formatCustomDateTime(at(2027, 1, 5, 21, 5), kMonday, true), "JAN 5, 2027, 21:05");
  // The day before the reference also shows as a weekday alone, and the hour gets no leading zero.
  EXPECT_EQ(formatCustomDateTime(at(2026, 12, 13, 9), kMonday, true), "SUN, 9:00");
}

TEST_F(DateSuggestionsTest, EachSuggestionAsksForTheClockFormatWhenMade) {
  // Changed without building the parameter anew: the callback is asked again for each fetch. The
  // first row is two hours after 10:00, so it shows noon in both formats.
  is24 = true;
  EXPECT_EQ(rows("", kMonday)[0].subtitle, "MON, 12:00");
  is24 = false;
  EXPECT_EQ(rows("", kMonday)[0].subtitle, "MON, 12:00 PM");
}

TEST_F(DateSuggestionsTest, TheSendLaterTypeOffersBothChoicesEveryTimeItIsAsked) {
  SendLaterTypeInputParam type("Send", param, core::SendLaterMessageType::ifNoReply);
  // Asked twice, so that a first call which used up the choices would show in the second.
  for (int time = 1; time <= 2; ++time) {
    const auto offered = lumra::testing::await(type.suggestionsFetcher(""));
    ASSERT_EQ(offered.size(), 2u) << "time " << time;
    // The type was built with ifNoReply, and its default stands second in the list.
    EXPECT_EQ(offered[1], type.defaultSuggestion());
  }
}

}  // namespace
}  // namespace lumra::inbox::test
