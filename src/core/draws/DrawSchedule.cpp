/*
 * Builds one day's table of draw times and answers the draw time of a period code, and whether
 * that time has passed. PeriodDrawTime validates the code, then builds that day's schedule to look
 * up the serial's slot. IsDrawnBy compares the result with the current time.
 */
#include "DrawSchedule.h"

namespace qinglan {

std::optional<LocalTime> DrawSchedule::slot(int serial) const
{
    if (serial < 1 || serial > kDrawsPerDay)
        return std::nullopt;
    return m_slots[static_cast<std::size_t>(serial - 1)];
}

std::string DrawSchedule::slotText(int serial) const
{
    const auto time = slot(serial);
    return time ? FormatDateTime(*time) : std::string();
}

DrawSchedule BuildDrawSchedule(Date day)
{
    using namespace std::chrono;
    DrawSchedule schedule;
    schedule.m_day = day;
    const LocalTime midnight = StartOf(day);
    seconds t = 5min;
    for (int serial = 1; serial <= kDrawsPerDay; ++serial) {
        // t runs past 24:00 for serial 120, which lands on midnight of the next day.
        schedule.m_slots[static_cast<std::size_t>(serial - 1)] = midnight + t;
        const auto hour = duration_cast<hours>(t).count();
        // Trace: t advances 5 minutes until serial 23 at 01:55, then jumps to 10:00 for serial 24.
        // It then steps 10 minutes until serial 96 at 22:00, where the hour exceeds 21, and goes
        // back to 5-minute steps through 24:00 for serial 120.
        if (hour > 21 || t < 1h + 55min)
            t += 300s;
        else if (hour >= 10)
            t += 600s;
        else
            t = 10h;
    }
    return schedule;
}

std::optional<LocalTime> PeriodDrawTime(std::string_view period)
{
    if (!IsPeriodCode(period))
        return std::nullopt;
    const auto day = PeriodDate(period);
    const auto serial = PeriodSerial(period);
    if (!day || !serial)
        return std::nullopt;
    // A serial outside 1–120 gives no slot, so the period has no draw time.
    return BuildDrawSchedule(*day).slot(*serial);
}

bool IsDrawnBy(std::string_view period, LocalTime now)
{
    const auto time = PeriodDrawTime(period);
    return time && *time <= now;
}

} // namespace qinglan
