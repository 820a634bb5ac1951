/*
 * Formats and parses the calendar dates, local times and durations shown in the program, using
 * std::chrono local time. The parsers accept only exact fixed layouts of unsigned digits and
 * reject impossible calendar dates. StartOf and DateOf convert between a date and its midnight.
 */
#include "CivilTime.h"

#include "DrawNumber.h"

#include <cstdio>

namespace qinglan {
namespace {

std::optional<int> Number(std::string_view text)
{
    // Digits only: no sign and no blanks, so " 5" or "-1" is rejected.
    if (text.empty() || !IsDigitText(text))
        return std::nullopt;
    int value = 0;
    for (char c : text)
        value = value * 10 + (c - '0');
    return value;
}

} // namespace

std::string FormatDate(Date date)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return buffer;
}

std::string FormatDateTime(LocalTime time)
{
    // Flooring to days keeps the clock part in [0, 24h) for the hh_mm_ss split.
    const auto day = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::hh_mm_ss clock{time - day};
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, " %02d:%02d:%02d", static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()));
    return FormatDate(Date{day}) + buffer;
}

std::string FormatTimestamp14(LocalTime time)
{
    std::string text = FormatDateTime(time);
    // Dropping '-', ':' and ' ' leaves YYYYMMDDhhmmss, which is 14 characters for a four-digit
    // year.
    std::erase_if(text, [](char c) { return c == '-' || c == ':' || c == ' '; });
    return text;
}

std::string FormatDuration(std::chrono::seconds duration)
{
    // Negative durations read as zero. Hours are not wrapped, so 3725 s is "01:02:05" and 90000 s
    // is "25:00:00".
    const long long total = duration.count() < 0 ? 0 : duration.count();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    return buffer;
}

std::optional<Date> ParseDate(std::string_view text)
{
    // Only the exact YYYY-MM-DD layout is accepted.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const auto year = Number(text.substr(0, 4));
    const auto month = Number(text.substr(5, 2));
    const auto day = Number(text.substr(8, 2));
    if (!year || !month || !day)
        return std::nullopt;
    const Date date{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(*month)},
                    std::chrono::day{static_cast<unsigned>(*day)}};
    // ok() rejects month 13, day 0, or a day past the month's end, such as the 31st of a 30-day
    // month.
    if (!date.ok())
        return std::nullopt;
    return date;
}

std::optional<LocalTime> ParseDateTime(std::string_view text)
{
    // Only the exact "YYYY-MM-DD hh:mm:ss" layout is accepted, and fields past 23:59:59 are
    // rejected.
    if (text.size() != 19 || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const auto date = ParseDate(text.substr(0, 10));
    const auto hours = Number(text.substr(11, 2));
    const auto minutes = Number(text.substr(14, 2));
    const auto seconds = Number(text.substr(17, 2));
    if (!date || !hours || !minutes || !seconds || *hours > 23 || *minutes > 59 || *seconds > 59)
        return std::nullopt;
    return StartOf(*date) + std::chrono::hours{*hours} + std::chrono::minutes{*minutes} +
           std::chrono::seconds{*seconds};
}

Date DateOf(LocalTime time)
{
    return Date{std::chrono::floor<std::chrono::days>(time)};
}

LocalTime StartOf(Date date)
{
    return LocalTime{std::chrono::local_days{date}};
}

Date AddDays(Date date, int days)
{
    // Going through local_days lets the arithmetic cross month and year ends. A negative count
    // moves back.
    return Date{std::chrono::local_days{date} + std::chrono::days{days}};
}

} // namespace qinglan
