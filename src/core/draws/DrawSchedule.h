#pragma once

#include "PeriodCode.h"
#include "model/CivilTime.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qinglan {

// The draw times of one draw day D: serials 1-23 every five minutes from 00:05:00 to 01:55:00,
// 24-96 every ten minutes from 10:00:00 to 22:00:00, 97-119 every five minutes from 22:05:00 to
// 23:55:00, and 120 at 00:00:00 of D + 1.
class DrawSchedule
{
public:
    Date day() const { return m_day; }
    // The draw time of a serial 1-120; nothing outside that range.
    std::optional<LocalTime> slot(int serial) const;
    // yyyy-MM-dd HH:mm:ss of a serial, empty outside 1-120.
    std::string slotText(int serial) const;

private:
    friend DrawSchedule BuildDrawSchedule(Date day);

// The draw time of a period code: its serial's slot on its own day; nothing for a malformed code.
std::optional<LocalTime> PeriodDrawTime(std::string_view period);
// Whether a period has been drawn by now: its draw time has come. A period still to be drawn has
// no result, whatever a source reports for it.
bool IsDrawnBy(std::string_view period, LocalTime now);
    Date m_day{};
    std::array<LocalTime, kDrawsPerDay> m_slots{};
};

DrawSchedule BuildDrawSchedule(Date day);

// The draw time of a period code: its serial's slot on its own day; nothing for a malformed code.
std::optional<LocalTime> PeriodDrawTime(std::string_view period);
// Whether a period has been drawn by now: its draw time has come. A period still to be drawn has
// no result, whatever a source reports for it.
bool IsDrawnBy(std::string_view period, LocalTime now);

} // namespace qinglan
