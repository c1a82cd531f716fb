// DateTime.cpp - day counts, local file times and the locale's date texts.
#include "platform/dates/DateTime.h"

#include "platform/Ascii.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include <cctype>
#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>

namespace lintrove {
namespace {

// Days from 1 March of year 0 style civil calendar (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

// Day 0 of TDateTime is 30 December 1899, i.e. 25569 days before 1970-01-01.
constexpr int64_t DayZeroFromEpoch = -UnixEpochDay;

struct Formats {
    std::string ShortDate = "dd/MM/yyyy";
    std::string LongTime = "HH:mm:ss";
    // A second field order that dates are also read in ("dmy"), empty for none.
    std::string OtherOrder;
};

// A locale without date formats of its own (C, POSIX, or a name Qt does not
// know) writes ISO dates and a 24-hour time. Its dates used to be written
// day first ("14 12 2026"); those still read back.
constexpr const char* PlainShortDate = "yyyy-MM-dd";
constexpr const char* PlainLongTime = "HH:mm:ss";
constexpr const char* PlainOtherOrder = "dmy";

std::mutex formatsMutex;
std::optional<Formats> formats;

// Removes every unquoted time-zone field ("t") and the blanks it leaves.
std::string DropTimeZone(const std::string& format) {
    std::string out;
    bool quoted = false;
    for (char c : format) {
        if (c == '\'') quoted = !quoted;
        if (!quoted && c == 't') continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    std::size_t start = 0;
    while (start < out.size() && out[start] == ' ')
        ++start;
    return out.substr(start);
}

// The locale that dates follow, by the C library's precedence: LC_ALL, then
// LC_TIME, then LANG; none names the C locale.
QString TimeLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty()) return name;
    }
    return QStringLiteral("C");
}

Formats MakeFormats(const std::string& localeName) {
    const QString name = localeName.empty() ? TimeLocaleName() : QString::fromStdString(localeName);
    const QLocale locale = localeName.empty() ? QLocale::system() : QLocale(name);
    Formats f;
    if (QLocale(name).language() == QLocale::C) {
        f.ShortDate = PlainShortDate;
        f.LongTime = PlainLongTime;
        f.OtherOrder = PlainOtherOrder;
        return f;
    }
    f.ShortDate = AdjustShortDateFormat(locale.dateFormat(QLocale::ShortFormat).toStdString());
    f.LongTime = DropTimeZone(locale.timeFormat(QLocale::LongFormat).toStdString());
    if (f.LongTime.empty()) f.LongTime = "HH:mm:ss";
    return f;
}

Formats CurrentFormats() {
    std::lock_guard lock(formatsMutex);
    if (!formats) formats = MakeFormats(std::string());
    return *formats;
}

QDate ToQDate(TDateTime value) {
    int y, m, d;
    DecodeDate(value, y, m, d);
    return QDate(y, m, d);
}

// The order of the day, month and year fields in a date format: a string
// such as "dmy" or "mdy" or "ymd".
std::string FieldOrder(const std::string& format) {
    std::string order;
    bool quoted = false;
    for (char c : format) {
        if (c == '\'') quoted = !quoted;
        if (quoted) continue;
        const char field = c == 'd' ? 'd' : c == 'M' ? 'm' : c == 'y' ? 'y' : 0;
        if (field && order.find(field) == std::string::npos) order += field;
    }
    return order.size() == 3 ? order : "dmy";
}

// Two-digit years name the year within 50 years of today.
int ExpandYear(int twoDigits) {
    int y, m, d;
    DecodeDate(Today(), y, m, d);
    const int base = y - 50;
    int year = twoDigits + (base / 100) * 100;
    if (year < base) year += 100;
    return year;
}

// Reads "h:mm[:ss][ am|pm]" from text at pos; whole text must be consumed.
bool ParseTime(const std::string& text, std::size_t pos, int& h, int& mi, int& s) {
    auto number = [&](int& out, std::size_t maxDigits) {
        std::size_t n = 0;
        out = 0;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) &&
               n < maxDigits) {
            out = out * 10 + (text[pos] - '0');
            ++pos;
            ++n;
        }
        return n > 0;
    };
    s = 0;
    if (!number(h, 2)) return false;
    if (pos >= text.size() || text[pos] != ':') return false;
    ++pos;
    if (!number(mi, 2)) return false;
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        if (!number(s, 2)) return false;
    }
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    if (pos < text.size()) {
        std::string rest;
        for (; pos < text.size(); ++pos)
            rest += UpperAscii(text[pos]);
        while (!rest.empty() && rest.back() == ' ')
            rest.pop_back();
        if (rest == "AM" || rest == "A.M.") {
            if (h < 1 || h > 12) return false;
            if (h == 12) h = 0;
        } else if (rest == "PM" || rest == "P.M.") {
            if (h < 1 || h > 12) return false;
            if (h != 12) h += 12;
        } else {
            return false;
        }
    }
    return h < 24 && mi < 60 && s < 60;
}

} // namespace

TDateTime EncodeDate(int year, int month, int day) {
    return static_cast<double>(
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
        DayZeroFromEpoch);
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / 86400000.0;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
    CivilFromDays(static_cast<int64_t>(std::floor(value)) + DayZeroFromEpoch, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec) {
    const double frac = value - std::floor(value);
    int64_t ms = std::llround(frac * 86400000.0);
    if (ms >= 86400000) ms = 86399999;
    hour = static_cast<int>(ms / 3600000);
    minute = static_cast<int>(ms / 60000 % 60);
    second = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

TDateTime Now() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    localtime_r(&t, &tm);
    return EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
           EncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
}

TDateTime Today() {
    return std::floor(Now());
}

TDateTime FileTimeToDateTime(std::time_t mtime) {
    std::tm tm{};
    if (!localtime_r(&mtime, &tm)) return EncodeDate(1980, 1, 1);
    const int year = tm.tm_year + 1900;
    if (year < 1980) return EncodeDate(1980, 1, 1);
    if (year > 2107) return EncodeDate(2107, 12, 31) + EncodeTime(23, 59, 58);
    const int second = tm.tm_sec > 59 ? 58 : tm.tm_sec & ~1; // DOS keeps even seconds
    return EncodeDate(year, tm.tm_mon + 1, tm.tm_mday) + EncodeTime(tm.tm_hour, tm.tm_min, second);
}

int32_t RoundToDay(TDateTime value) {
    const double lower = std::floor(value);
    const double frac = value - lower;
    double day = lower;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(lower, 2.0) != 0.0)) day = lower + 1;
    return static_cast<int32_t>(day);
}

void InitDateFormats(const std::string& localeName) {
    Formats f = MakeFormats(localeName);
    std::lock_guard lock(formatsMutex);
    formats = std::move(f);
}

std::string ShortDateFormat() {
    return CurrentFormats().ShortDate;
}
std::string LongTimeFormat() {
    return CurrentFormats().LongTime;
}

std::string AdjustShortDateFormat(const std::string& format) {
    bool quoted = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '\'') quoted = !quoted;
        if (quoted || format.compare(i, 3, "MMM") != 0) continue;
        std::size_t end = i + 3;
        if (end < format.size() && format[end] == 'M') ++end;
        return format.substr(0, i) + "MM" + format.substr(end);
    }
    return format;
}

std::string DateToStr(TDateTime value) {
    const QDate date = ToQDate(value);
    QString format = QString::fromStdString(ShortDateFormat());
    // Two year digits read back within 50 years of today; a date outside
    // that window is written with all its year digits, so it reads back as
    // itself instead of a century away.
    if (format.contains(QLatin1String("yy")) && !format.contains(QLatin1String("yyyy")) &&
        ExpandYear(date.year() % 100) != date.year())
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return QLocale::c().toString(date, format).toStdString();
}

std::string DateTimeToStr(TDateTime value) {
    std::string text = DateToStr(value);
    int h, mi, s, ms;
    DecodeTime(value, h, mi, s, ms);
    if (h == 0 && mi == 0 && s == 0 && ms == 0) return text;
    const QTime time(h, mi, s, ms);
    return text + " " +
           QLocale::c().toString(time, QString::fromStdString(LongTimeFormat())).toStdString();
}

namespace {

// Reads text as a date with its fields in order ("dmy", "mdy", "ymd"), with
// an optional time after it.
bool ReadDate(const std::string& text, const std::string& order, TDateTime& value) {
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    int fields[3] = {0, 0, 0};
    std::size_t digits[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            // A separator: at least one character that is neither digit nor line end.
            const std::size_t sepStart = pos;
            while (pos < text.size() && !std::isdigit(static_cast<unsigned char>(text[pos])) &&
                   text[pos] != '\n' && text[pos] != '\r')
                ++pos;
            if (pos == sepStart || pos - sepStart > 3) return false;
        }
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
            if (++digits[i] > 4) return false;
            fields[i] = fields[i] * 10 + (text[pos] - '0');
            ++pos;
        }
        if (digits[i] == 0) return false;
    }
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        switch (order[static_cast<std::size_t>(i)]) {
        case 'd':
            if (digits[i] > 2) return false;
            day = fields[i];
            break;
        case 'm':
            if (digits[i] > 2) return false;
            month = fields[i];
            break;
        default:
            if (digits[i] == 2)
                year = ExpandYear(fields[i]);
            else if (digits[i] == 4)
                year = fields[i];
            else
                return false;
        }
    }
    if (!QDate::isValid(year, month, day)) return false;
    // What may follow: the format's own trailing punctuation, then an optional time.
    while (pos < text.size() && (text[pos] == '.' || text[pos] == '/' || text[pos] == '-'))
        ++pos;
    std::size_t blanks = pos;
    while (blanks < text.size() && text[blanks] == ' ')
        ++blanks;
    TDateTime result = EncodeDate(year, month, day);
    if (blanks < text.size()) {
        if (blanks == pos) return false; // a time needs a blank before it
        int h, mi, s;
        if (!ParseTime(text, blanks, h, mi, s)) return false;
        result += EncodeTime(h, mi, s);
    }
    value = result;
    return true;
}

} // namespace

bool StrToDate(const std::string& text, TDateTime& value) {
    const Formats f = CurrentFormats();
    if (ReadDate(text, FieldOrder(f.ShortDate), value)) return true;
    return !f.OtherOrder.empty() && ReadDate(text, f.OtherOrder, value);
}

} // namespace lintrove
