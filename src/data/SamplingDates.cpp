/*
 * Turns date texts into decimal years, and decimal years back into calendar days or period labels.
 * ParseSamplingDate trims the text, tells its form from the characters after the four year digits
 * and hands a full date to DecimalYear, while incomplete forms get a middle value. FormatDay and
 * PeriodLabel go the other way through calendarDay, which undoes DecimalYear. Both directions
 * share the same leap-year and month-length helpers and must go on doing so.
 */
#include "data/SamplingDates.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysInYear(int y) { return leap(y) ? 366 : 365; }
int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : days[m - 1];
}
int dayOfYear(int y, int m, int d)
{
    int n = d;
    for (int k = 1; k < m; ++k)
        n += daysInMonth(y, k);
    return n;
}

// False when the range runs past the end, so callers may ask without checking the length first. A
// count of 0 passes, which is why "2021." needs its own test in ParseSamplingDate.
bool digits(const std::string& s, size_t from, size_t count)
{
    if (from + count > s.size())
        return false;
    for (size_t i = from; i < from + count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
    return true;
}

int number(const std::string& s, size_t from, size_t count) { return std::atoi(s.substr(from, count).c_str()); }

bool unknownPart(const std::string& s, size_t from)
{
    return s.size() == from + 2 && (s.compare(from, 2, "XX") == 0 || s.compare(from, 2, "xx") == 0);
}

// Year, month and day of the middle of a decimal year.
void calendarDay(double decimalYear, int& y, int& m, int& d)
{
    y = static_cast<int>(std::floor(decimalYear));
    // 2021-03-06 is day 65, held as 2021 + 64.5 / 365: the floor gives 64, plus one is 65, and
    // taking off 31 and 28 leaves day 6 of month 3.
    int day = static_cast<int>(std::floor((decimalYear - y) * daysInYear(y))) + 1;
    // A fraction just under 1 can round up to 365 in the product and give day 366 of a common
    // year; unclamped, the loop would run past December and off the month table.
    day = std::min(std::max(day, 1), daysInYear(y));
    m = 1;
    while (day > daysInMonth(y, m)) {
        day -= daysInMonth(y, m);
        ++m;
    }
    d = day;
}

}  // namespace

double DecimalYear(int year, int month, int day)
{
    // The half day keeps the value away from midnight, where a rounding error could tip
    // calendarDay into the neighbouring day.
    return year + (dayOfYear(year, month, day) - 0.5) / daysInYear(year);
}

std::optional<SamplingDate> ParseSamplingDate(const std::string& raw)
{
    size_t a = 0, b = raw.size();
    while (a < b && std::isspace(static_cast<unsigned char>(raw[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(raw[b - 1])))
        --b;
    const std::string s = raw.substr(a, b - a);
    if (!digits(s, 0, 4))
        return std::nullopt;
    const int y = number(s, 0, 4);
    if (s.size() == 4)  // a year: its middle
        return SamplingDate{y + 0.5, true};
    if (s[4] == '.') {
        if (s.size() == 5 || !digits(s, 5, s.size() - 5))
            return std::nullopt;
        return SamplingDate{std::strtod(s.c_str(), nullptr), false};
    }
    if (s[4] != '-')
        return std::nullopt;
    if (unknownPart(s, 5) || s.compare(4, std::string::npos, "-XX-XX") == 0 ||
        s.compare(4, std::string::npos, "-xx-xx") == 0)
        return SamplingDate{y + 0.5, true};
    if (!digits(s, 5, 2))
        return std::nullopt;
    const int m = number(s, 5, 2);
    if (m < 1 || m > 12)
        return std::nullopt;
    // For 2021-03, 59 of 365 days have passed and the middle lies 15.5 days later: 2021 + 74.5 /
    // 365, which prints as 2021-03-16.
    const double monthStart = y + (dayOfYear(y, m, 1) - 1.0) / daysInYear(y);
    const double monthMiddle = monthStart + daysInMonth(y, m) / 2.0 / daysInYear(y);
    if (s.size() == 7 || unknownPart(s, 8))
        return s.size() == 7 || s[7] == '-' ? std::optional<SamplingDate>(SamplingDate{monthMiddle, true})
                                            : std::nullopt;
    if (s.size() != 10 || s[7] != '-' || !digits(s, 8, 2))
        return std::nullopt;
    const int d = number(s, 8, 2);
    if (d < 1 || d > daysInMonth(y, m))
        return std::nullopt;
    return SamplingDate{DecimalYear(y, m, d), false};
}

std::string FormatDay(double decimalYear)
{
    int y = 0, m = 0, d = 0;
    calendarDay(decimalYear, y, m, d);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
    return text;
}

std::string PeriodLabel(double decimalYear, DatePeriod period)
{
    int y = 0, m = 0, d = 0;
    calendarDay(decimalYear, y, m, d);
    char text[32];
    switch (period) {
    case DatePeriod::Month: std::snprintf(text, sizeof text, "%04d-%02d", y, m); break;
    // Month 3 gives 2 / 3 + 1 = 1, month 4 gives 2 and month 12 gives 4.
    case DatePeriod::Quarter: std::snprintf(text, sizeof text, "%04d-Q%d", y, (m - 1) / 3 + 1); break;
    case DatePeriod::Year: std::snprintf(text, sizeof text, "%04d", y); break;
    }
    return text;
}

std::string FormatDateForSpan(double decimalYear, double span)
{
    if (span < 2)
        return FormatDay(decimalYear);
    return PeriodLabel(decimalYear, span < 20 ? DatePeriod::Month : DatePeriod::Year);
}
