#pragma once

#include "model/CivilTime.h"
#include "model/Result.h"

#include <optional>
#include <string>
#include <string_view>

namespace qinglan {

// A period code is nine digits yyMMddNNN: the draw day, then the serial 001-120 of the draw within
// that day. The 120th draw falls at the midnight ending the day and keeps that day's date.
inline constexpr int kDrawsPerDay = 120;

bool IsPeriodCode(std::string_view text); // nine digits, a real day, serial 1-120

// The numeric value of the last three characters; nothing when they are not three digits.
std::optional<int> PeriodSerial(std::string_view period);
// "20" + yy-MM-dd of a period code, as a text; empty below six characters.
std::string PeriodDateText(std::string_view period);
// The draw day of a period code (20yy-MM-dd); nothing for a malformed code.
std::optional<Date> PeriodDate(std::string_view period);

// yyMMdd + the serial written with three digits.
std::string MakePeriodCode(Date day, int serial);
// yyMMdd of a date, the day part of a period code.
std::string PeriodDayPart(Date day);

// The period that follows a drawn one: the next serial of the same day. After serial 120 the
// next period is serial 001 of "today" (the day on which the 120th draw has been seen), and the
// schedule has to be built again for that day.
struct PeriodAdvance
{
    std::string nextPeriod;
    bool rebuildSchedule = false;
};
Result<PeriodAdvance> AdvancePeriod(std::string_view drawnPeriod, Date today);

// The period after a stored draw: the next serial of its day, or after the day's last draw (drawn
// at the midnight that ends the day) the first of the next day. Nothing for a text that is no
// period code.
std::optional<std::string> PeriodAfter(std::string_view drawnPeriod);

} // namespace qinglan
