#pragma once

#include "ServiceClock.h"
#include "model/CivilTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qinglan::planserver {

// One draw of the schedule. `index` counts periods without gaps across days, so that "the period
// after" and "n periods back" need no calendar arithmetic.
struct Draw
{
    std::int64_t index = 0;
    Date day{};
    int serial = 0;
    std::string period;   // yyMMddNNN
    std::string number;   // five digits
    LocalTime drawTime{}; // scheduled time
    LocalTime publishTime{};
};

// Every draw of every day, invented from a seed: the same seed always gives the same numbers, so
// tests and screenshots are reproducible. A draw becomes visible a fixed delay after its draw time,
// as a real results feed lags the draw.
class DrawSource
{
public:
    DrawSource(std::uint64_t seed, std::chrono::seconds publishDelay);

    std::chrono::seconds publishDelay() const { return m_delay; }

    static std::int64_t IndexOf(Date day, int serial);
    Draw drawAt(std::int64_t index) const;
    Draw draw(Date day, int serial) const { return drawAt(IndexOf(day, serial)); }
    // A draw by its nine-digit period code; nothing for a malformed code.
    std::optional<Draw> drawOf(std::string_view period) const;

    // The newest draw published at `now`.
    Draw latestPublished(LocalTime now) const;
    // The `count` newest published draws, oldest first.
    std::vector<Draw> recentPublished(LocalTime now, int count) const;
    // The draws of one draw day published at `now`, serial 1 first.
    std::vector<Draw> publishedOn(Date day, LocalTime now) const;

    // The five digits of a period alone, without its schedule.
    std::string numberAt(std::int64_t index) const;

private:
    std::uint64_t m_seed;
    std::chrono::seconds m_delay;
};

} // namespace qinglan::planserver
