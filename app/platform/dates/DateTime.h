// DateTime.h - date-times as the program counts them, and their text forms.
//
// A TDateTime is a number of days since 30 December 1899, the time of day
// being the fraction. File dates are local time at the two-second
// resolution of a DOS date-time, clamped to the DOS range 1980..2107.
//
// The text forms follow the user's locale: the short date format (with a
// month name "MMM"/"MMMM" made the two-digit month "MM", so dates are always
// written numerically) and the long time format without a time-zone field.
// A locale with no formats of its own (C, POSIX) writes "yyyy-MM-dd" and
// "HH:mm:ss". The formats are process-wide, set once by InitDateFormats (tests pin them).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace lintrove {

using TDateTime = double;

// Days from 30 December 1899 to 1 January 1970.
inline constexpr int UnixEpochDay = 25569;

TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec = 0);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);

// The current local date-time, and today's date at midnight.
TDateTime Now();
TDateTime Today();

// A file's modification time as local time, truncated to an even second and
// clamped to 1 January 1980 00:00:00 .. 31 December 2107 23:59:58.
TDateTime FileTimeToDateTime(std::time_t mtime);

// The whole day number nearest to value; exactly half a day goes to the even day.
int32_t RoundToDay(TDateTime value);

// Sets the process-wide formats from a locale name such as "en_GB" or
// "de_DE"; an empty name takes the user's locale (LC_ALL, LC_TIME, LANG).
// "C", "POSIX" and names no locale answers to give the plain formats.
void InitDateFormats(const std::string& localeName = std::string());

// The adjusted short date format and the long time format, in Qt's letters
// (d, M, yy, h, m, s, ...).
std::string ShortDateFormat();
std::string LongTimeFormat();

// Replaces the first month-name field (MMM or MMMM) of a Qt date format by MM.
std::string AdjustShortDateFormat(const std::string& format);

// The date alone in the short date format. A format with a two-digit year
// writes all four digits for a year that two digits would read back as
// another one (more than 50 years from today), so every date reads back.
std::string DateToStr(TDateTime value);
// The date alone when the time is exactly midnight, else date, a blank and
// the long time format.
std::string DateTimeToStr(TDateTime value);

// Reads a date (optionally followed by a time) in the short date format's
// day/month/year order: one- or two-digit day and month, a two- or four-digit
// year (two digits name the year within 50 years of today). Under the plain
// formats a day-month-year date ("14 12 2026") reads too. Returns false,
// leaving value untouched, for text that is not such a date.
bool StrToDate(const std::string& text, TDateTime& value);

} // namespace lintrove
