// DateTimeTest.cpp - day counts, file times, rounding and the date texts.
#include "platform/dates/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

using namespace lintrove;

// 31 December 1899 is day 1, so 1 January 1900 is 2. 1 March 2000 is 60 days after 1 January
// (36526), which counts 29 February.
TEST(DateTime, DayCountsFromThirtiethDecember1899) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_EQ(EncodeDate(1970, 1, 1), UnixEpochDay);
    EXPECT_EQ(EncodeDate(2000, 3, 1), 36586);
    int y, m, d;
    // The fraction is the time of day, here 18:00, and must not move the date. The fields are then
    // packed into one number, 2024 * 10000 + 2 * 100 + 29, so one comparison covers all three.
    DecodeDate(EncodeDate(2024, 2, 29) + 0.75, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20240229);
    int h, mi, s, ms;
    DecodeTime(EncodeTime(13, 14, 15, 500), h, mi, s, ms);
    EXPECT_EQ(h * 10000 + mi * 100 + s, 131415);
    EXPECT_EQ(ms, 500);
}

TEST(DateTime, RoundToDayGoesToTheEvenDayAtNoon) {
    // A tie goes to the even neighbour, so 100.5 falls to 100 while 101.5 rises to 102. Just past
    // the tie, 100.51 rounds up as usual.
    struct Case {
        double value;
        int expected;
    } cases[] = {{100.0, 100},  {100.49, 100},      {100.5, 100}, {101.5, 102},
                 {100.51, 101}, {45000.999, 45001}, {0.5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundToDay(c.value), c.expected) << c.value;
}

class FileTime : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected times below are in UTC, so the zone must not come from the machine running
        // the test. tzset makes the C library take up the changed TZ.
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

TEST_F(FileTime, KeepsEvenSecondsAndClampsToTheDosRange) {
    // 2021-06-01 12:34:57 UTC: the odd second is dropped.
    const double t = FileTimeToDateTime(1622550897);
    int h, mi, s, ms;
    DecodeTime(t, h, mi, s, ms);
    EXPECT_EQ(h * 10000 + mi * 100 + s, 123456);
    EXPECT_EQ(std::floor(t), EncodeDate(2021, 6, 1));
    EXPECT_EQ(FileTimeToDateTime(0), EncodeDate(1980, 1, 1)); // 1970 is before 1980
    EXPECT_EQ(FileTimeToDateTime(-86400 * 400), EncodeDate(1980, 1, 1));
    // This is 50403 days after 1970, midnight on 1 January 2108: the first second past the range,
    // which gives the last even second inside it.
    EXPECT_EQ(FileTimeToDateTime(4354819200LL), EncodeDate(2107, 12, 31) + EncodeTime(23, 59, 58));
}

TEST(DateFormats, MonthNamesBecomeTwoDigitMonths) {
    // Only the first unquoted run of three or four M is shortened: "MMM MMM" keeps its second run,
    // and a quoted 'MMM' is passed over without counting as the first.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"dd-MMM-yy", "dd-MM-yy"},     {"d MMMM yyyy", "d MM yyyy"},
                 {"dd/MM/yyyy", "dd/MM/yyyy"},  {"M/d/yy", "M/d/yy"},
                 {"'MMM' d MMM", "'MMM' d MM"}, {"MMM MMM", "MM MMM"}};
    for (const auto& c : cases)
        EXPECT_EQ(AdjustShortDateFormat(c.in), c.out) << c.in;
}

struct LocaleCase {
    const char* locale;
    const char* date;     // 21 December 2026 written
    const char* dateTime; // at 09:05:04
};

// googletest finds this by argument-dependent lookup and prints the locale's name for a parameter
// instead of its raw bytes, so it must stay in the namespace of LocaleCase.
void PrintTo(const LocaleCase& c, std::ostream* out) {
    *out << c.locale;
}

class DateText : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(DateText, WritesAndReadsBackTheSameDate) {
    const auto& c = GetParam();
    // The formats chosen here stay in force for the later calls, so each test of date texts
    // selects its locale before it writes or reads any.
    InitDateFormats(c.locale);
    const double day = EncodeDate(2026, 12, 21);
    EXPECT_EQ(DateToStr(day), c.date);
    EXPECT_EQ(DateTimeToStr(day), c.date) << "midnight gives the date alone";
    EXPECT_EQ(DateTimeToStr(day + EncodeTime(9, 5, 4)), c.dateTime);
    double back = 0;
    // For de_DE and en_US the text holds only "26"; it reads back as 2026 because a two-digit year
    // is placed in the century that brings it near today.
    ASSERT_TRUE(StrToDate(c.date, back));
    EXPECT_EQ(back, day);
    ASSERT_TRUE(StrToDate(c.dateTime, back));
    // The time is a binary fraction of a day, so the sum is compared with a tolerance: 1e-9 of a
    // day is about 0.09 milliseconds.
    EXPECT_NEAR(back, day + EncodeTime(9, 5, 4), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Locales, DateText,
                         ::testing::Values(LocaleCase{"en_GB", "21/12/2026", "21/12/2026 09:05:04"},
                                           LocaleCase{"de_DE", "21.12.26", "21.12.26 09:05:04"},
                                           LocaleCase{"en_US", "12/21/26", "12/21/26 9:05:04 AM"},
                                           LocaleCase{"C", "2026-12-21", "2026-12-21 09:05:04"},
                                           LocaleCase{"POSIX", "2026-12-21", "2026-12-21 09:05:04"},
                                           LocaleCase{"xx_YY", "2026-12-21",
                                                      "2026-12-21 09:05:04"}));

// A locale without date formats of its own wrote "21 12 2026" (a month name
// made a number between blanks); it writes ISO dates, and a .par file that
// holds a date of the old form still reads it.
TEST(DateText, CLocaleWritesIsoDatesAndReadsItsOldDayFirstDates) {
    InitDateFormats("C");
    EXPECT_EQ(ShortDateFormat(), "yyyy-MM-dd");
    EXPECT_EQ(LongTimeFormat(), "HH:mm:ss");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 12, 14) + EncodeTime(17, 5, 4)),
              "2026-12-14 17:05:04");
    // Blanks mean day first and dashes year first, so "4 1 2026" and "2026-1-4" are both 4
    // January.
    struct Case {
        const char* text;
        double expected;
    } cases[] = {{"14 12 2026", EncodeDate(2026, 12, 14)},
                 {"4 1 2026 17:05:04", EncodeDate(2026, 1, 4) + EncodeTime(17, 5, 4)},
                 {"2026-1-4", EncodeDate(2026, 1, 4)},
                 {"26-01-04", EncodeDate(2026, 1, 4)}};
    for (const auto& c : cases) {
        double v = 0;
        ASSERT_TRUE(StrToDate(c.text, v)) << c.text;
        EXPECT_NEAR(v, c.expected, 1e-9) << c.text;
    }
    // A value no case would produce: it must survive the failed reads, showing that StrToDate
    // writes its result only on success.
    double v = 42;
    for (const char* bad : {"2026-13-01", "14 13 2026", "2026-12-14x", "14 12"})
        EXPECT_FALSE(StrToDate(bad, v)) << bad;
    EXPECT_EQ(v, 42);
    InitDateFormats("en_GB");
    EXPECT_FALSE(StrToDate("2026-12-14", v)) << "other locales read their own order only";
}

// The user's locale for dates is LC_ALL, else LC_TIME, else LANG; none set
// is the C locale.
TEST(DateText, UserLocaleWithoutDateFormatsGetsIsoDates) {
    // Each row makes a different variable decide: none at all, LANG alone, LC_TIME over a German
    // LANG, and LC_ALL over both others.
    struct Case {
        const char* all;
        const char* time;
        const char* lang;
    } cases[] = {{nullptr, nullptr, nullptr},
                 {nullptr, nullptr, "C.UTF-8"},
                 {nullptr, "C", "de_DE.UTF-8"},
                 {"POSIX", "de_DE.UTF-8", "de_DE.UTF-8"}};
    const char* variables[] = {"LC_ALL", "LC_TIME", "LANG"};
    // Copies, because the pointer getenv returns may not outlive the setenv and unsetenv calls
    // below. An empty optional records that the variable was not set, which differs from set to
    // nothing.
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i)
        if (const char* value = std::getenv(variables[i])) saved[i] = value;
    for (const auto& c : cases) {
        for (auto [variable, value] :
             {std::pair{"LC_ALL", c.all}, std::pair{"LC_TIME", c.time}, std::pair{"LANG", c.lang}})
            value ? setenv(variable, value, 1) : unsetenv(variable);
        // Selecting en_GB first clears the ISO formats left by the previous row, so the check
        // below passes only if the call without a locale really reads the environment.
        InitDateFormats("en_GB");
        InitDateFormats();
        EXPECT_EQ(ShortDateFormat(), "yyyy-MM-dd")
            << (c.all ? c.all : "-") << " " << (c.time ? c.time : "-") << " "
            << (c.lang ? c.lang : "-");
    }
    // The checks above are EXPECT, which do not leave the test on failure, so the environment is
    // put back in either case.
    for (int i = 0; i < 3; ++i)
        saved[i] ? setenv(variables[i], saved[i]->c_str(), 1) : unsetenv(variables[i]);
}

TEST(DateText, ReadsShortFieldsAndRejectsWhatIsNoDate) {
    InitDateFormats("en_GB");
    double v = 0;
    ASSERT_TRUE(StrToDate("1/2/2003", v));
    EXPECT_EQ(v, EncodeDate(2003, 2, 1));
    ASSERT_TRUE(StrToDate(" 5/6/07", v));
    EXPECT_EQ(v, EncodeDate(2007, 6, 5));
    const double untouched = 42;
    // In turn: no text, no digits, a day and a month that do not exist, a missing field, a
    // three-digit year, trailing text, an impossible hour, an empty field and a three-digit day.
    for (const char* bad : {"", "abc", "31/02/2020", "1/13/2020", "12/2020", "1/2/203", "1/2/2003x",
                            "1/2/2003 25:00", "1//2", "100/1/2000"}) {
        // Set again for every text, so a value changed by one bad text is not blamed on the next.
        v = untouched;
        EXPECT_FALSE(StrToDate(bad, v)) << bad;
        EXPECT_EQ(v, untouched) << bad;
    }
}

TEST(DateText, TwoDigitYearsFallWithinFiftyYearsOfToday) {
    InitDateFormats("en_GB");
    int year, m, d;
    DecodeDate(Today(), year, m, d);
    double v = 0;
    const int yy = year % 100;
    // Adding 100 and dropping the first digit keeps the leading zero: 2005 gives 5, then "105",
    // then "05".
    ASSERT_TRUE(StrToDate("1/1/" + std::to_string(100 + yy).substr(1), v));
    DecodeDate(v, year, m, d);
    int nowYear, nm, nd;
    // Today is decoded again because year now holds the year that was read back.
    DecodeDate(Today(), nowYear, nm, nd);
    EXPECT_EQ(year, nowYear) << "this year's two digits read as this year, never 19xx";
    for (int two : {0, 25, 49, 50, 75, 99}) {
        char text[16];
        std::snprintf(text, sizeof text, "1/1/%02d", two);
        ASSERT_TRUE(StrToDate(text, v)) << text;
        DecodeDate(v, year, m, d);
        // The window is half open and spans a hundred years, so just one year in it has the given
        // last two digits. With today in 2026 it runs from 1976 to 2075: "75" is 2075 and "99" is
        // 1999.
        EXPECT_GE(year, nowYear - 50) << text;
        EXPECT_LT(year, nowYear + 50) << text;
        EXPECT_EQ(year % 100, two);
    }
}

// A date more than 50 years from today, written with a two-digit year, read
// back a century away (a .par file's "Min Date" of 2103 came back as 2003).
TEST(DateText, FarDateWithTwoDigitYearFormatReadsBackAsItself) {
    for (const char* locale : {"en_US", "de_DE", "en_GB", "C"}) {
        InitDateFormats(locale);
        int nowYear, m, d;
        DecodeDate(Today(), nowYear, m, d);
        // The years 49 away lie inside the two-digit window and those 51 away outside it, on both
        // sides of today. A year outside needs all four digits in the text: "03" for 2103 would
        // read as 2003.
        for (int year :
             {1900, nowYear - 51, nowYear - 49, nowYear, nowYear + 49, nowYear + 51, 2103, 9999}) {
            const double day = EncodeDate(year, 3, 4);
            double back = 0;
            ASSERT_TRUE(StrToDate(DateToStr(day), back)) << locale << " " << DateToStr(day);
            EXPECT_EQ(back, day) << locale << " " << DateToStr(day);
        }
        // Both dates are 4 March, so their texts can differ in length only through the year. Equal
        // lengths show that next year is not written with more digits than this one.
        EXPECT_EQ(DateToStr(EncodeDate(nowYear, 3, 4)).size(),
                  DateToStr(EncodeDate(nowYear + 1, 3, 4)).size())
            << "dates near today keep the locale's own form";
    }
}
