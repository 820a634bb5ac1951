/*
 * Decides, on each tick, whether the draw clock counts down to the awaited period's draw time,
 * waits the extra delay after it, or asks for the latest draw. The label shown for each state is
 * built alongside it.
 */
#include "DrawClock.h"

namespace qinglan {

DrawClockTick TickDrawClock(std::string_view currentPeriod, const DrawSchedule& schedule, LocalTime now,
                            int delaySeconds)
{
    using namespace std::chrono;
    const int serial = PeriodSerial(currentPeriod).value_or(0);
    const auto slot = schedule.slot(serial);
    // A missing slot leaves remaining at 0. The tick then falls to the extra-wait branch whenever
    // delaySeconds is positive.
    const long long remaining = slot ? duration_cast<seconds>(*slot - now).count() : 0;

    DrawClockTick tick;
    if (remaining > 0) {
        tick.state = DrawClockState::Counting;
        tick.label = "第" + std::string(currentPeriod) + "期:" + FormatDuration(seconds{remaining});
    } else if (remaining + delaySeconds > 0) {
        tick.state = DrawClockState::ExtraWait;
        tick.label = "开奖倒计时:" + FormatDuration(seconds{remaining + delaySeconds});
    } else {
        tick.state = DrawClockState::Fetching;
        // Only the last three characters of the period code, its serial, are shown while fetching.
        const auto serialText = currentPeriod.size() >= 3 ? currentPeriod.substr(currentPeriod.size() - 3) : currentPeriod;
        tick.label = "正在获取第" + std::string(serialText) + "期开奖号...";
        tick.requestLatestDraw = true;
    }
    return tick;
}

} // namespace qinglan
