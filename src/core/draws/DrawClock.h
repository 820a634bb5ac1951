#pragma once

#include "DrawSchedule.h"

#include <string>
#include <string_view>

namespace qinglan {

// Seconds the clock waits after a scheduled draw time before it asks for the result.
inline constexpr int kDrawDelaySeconds = 45;
inline constexpr int kCountingIntervalMs = 1000;
inline constexpr int kFetchingIntervalMs = 3000;

enum class DrawClockState { Counting, ExtraWait, Fetching };

// What one tick of the draw clock shows and does.
struct DrawClockTick
{
    DrawClockState state = DrawClockState::ExtraWait;
    std::string label;              // the countdown label's text
    bool requestLatestDraw = false; // ask for the latest draw (and switch to kFetchingIntervalMs)
};

// One tick for the awaited period at the moment now. A period whose serial cannot be read or
// lies outside the schedule counts as due now: the label shows the full extra wait, nothing is
// requested.
DrawClockTick TickDrawClock(std::string_view currentPeriod, const DrawSchedule& schedule, LocalTime now,
                            int delaySeconds = kDrawDelaySeconds);

} // namespace qinglan
