/*
 * Reads and writes the nine-digit period codes. The serial is read from the last three digits and
 * the day from the first six, as 20yy-MM-dd. IsPeriodCode and AdvancePeriod both require nine
 * digits and a serial from 1 to kDrawsPerDay. AdvancePeriod steps to the next serial of the same
 * day text, or after the last serial to serial 1 of the day it is given; PeriodAfter hands it the
 * day after the code's own day.
 */
#include "PeriodCode.h"

#include "model/DrawNumber.h"

#include <cstdio>

namespace qinglan {

std::optional<int> PeriodSerial(std::string_view period)
{
    if (period.size() < 3)
        return std::nullopt;
    const auto serial = period.substr(period.size() - 3);
    if (!IsDigitText(serial))
        return std::nullopt;
    // Built from the three characters rather than parsed, so "007" gives 7 with no care for
    // leading zeros.
    return (serial[0] - '0') * 100 + (serial[1] - '0') * 10 + (serial[2] - '0');
}

std::string PeriodDateText(std::string_view period)
{
    if (period.size() < 6)
        return {};
    std::string text = "20";
    text.append(period.substr(0, 2)).append("-").append(period.substr(2, 2)).append("-").append(period.substr(4, 2));
    return text;
}

std::optional<Date> PeriodDate(std::string_view period)
{
    if (period.size() != 9 || !IsDigitText(period))
        return std::nullopt;
    return ParseDate(PeriodDateText(period));
}

bool IsPeriodCode(std::string_view text)
{
    const auto serial = PeriodSerial(text);
    return PeriodDate(text).has_value() && serial && *serial >= 1 && *serial <= kDrawsPerDay;
}

std::string PeriodDayPart(Date day)
{
    char buffer[16];
    // The year is reduced modulo 100: 2024-03-05 gives "240305".
    std::snprintf(buffer, sizeof buffer, "%02d%02u%02u", static_cast<int>(day.year()) % 100,
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return buffer;
}

std::string MakePeriodCode(Date day, int serial)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%03d", serial);
    return PeriodDayPart(day) + buffer;
}

Result<PeriodAdvance> AdvancePeriod(std::string_view drawnPeriod, Date today)
{
    const auto serial = PeriodSerial(drawnPeriod);
    if (drawnPeriod.size() != 9 || !IsDigitText(drawnPeriod) || !serial || *serial < 1 || *serial > kDrawsPerDay)
        return Error{"无效的期号：" + std::string(drawnPeriod)};
    if (*serial == kDrawsPerDay)
        return PeriodAdvance{MakePeriodCode(today, 1), true};
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%03d", *serial + 1);
    // The day part is copied as written, not rebuilt from today: 240305037 gives 240305038
    // whatever today is.
    return PeriodAdvance{std::string(drawnPeriod.substr(0, 6)) + buffer, false};
}

std::optional<std::string> PeriodAfter(std::string_view drawnPeriod)
{
    const auto day = PeriodDate(drawnPeriod);
    if (!day)
        return std::nullopt;
    // The next day is passed, so only the serial-120 case uses it: 240305120 gives 240306001.
    const auto next = AdvancePeriod(drawnPeriod, AddDays(*day, 1));
    if (!next.ok())
        return std::nullopt;
    return next->nextPeriod;
}

} // namespace qinglan
