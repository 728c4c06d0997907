#pragma once
// Sampling dates as metadata tables and data files give them: "2021-03-06", "2021-03",
// "2021", Nextstrain's "2021-03-XX" for an unknown day, and decimal years ("2021.18").
// A date is held as a decimal year (the year plus the share of it that has passed at the
// middle of the day), so dates of any precision compare and average alike; an incomplete date
// stands for the middle of its month or year.
#include <optional>
#include <string>

struct SamplingDate {
    double Year = 0;          // decimal year
    bool Incomplete = false;  // only a month or a year was given
};

// The date of a text, or nothing when it is no date (empty, "?", "unknown", a malformed date,
// a month or day out of range).
std::optional<SamplingDate> ParseSamplingDate(const std::string& text);

// The decimal year of a day (month 1..12, day 1..31), at the middle of the day.
double DecimalYear(int year, int month, int day);

// A decimal year as a calendar day "2021-03-06".
std::string FormatDay(double decimalYear);

// Periods that group dates: "2021-03", "2021-Q1", "2021".
enum class DatePeriod { Month, Quarter, Year };
std::string PeriodLabel(double decimalYear, DatePeriod period);

// A decimal year as a legend shows it over a range of `span` years: a day for less than two
// years, a month for less than twenty, else a year.
std::string FormatDateForSpan(double decimalYear, double span);
