/*
 * Derives each draw purely from the seed and a gapless index: the index is days since 2000-01-01
 * times kDrawsPerDay plus serial minus one. drawAt inverts that index into a day and serial, takes
 * times from the day's schedule and takes digits from numberAt. latestPublished searches the
 * schedule backwards against now plus the publish delay. recentPublished and publishedOn build
 * their lists from the index that search finds.
 */
#include "DrawSource.h"

#include "Mixing.h"
#include "draws/DrawSchedule.h"
#include "draws/PeriodCode.h"

namespace qinglan::planserver {
namespace {

const std::chrono::local_days kFirstDay{std::chrono::year{2000} / 1 / 1};

} // namespace

DrawSource::DrawSource(std::uint64_t seed, std::chrono::seconds publishDelay)
    : m_seed(seed), m_delay(publishDelay)
{
}

std::int64_t DrawSource::IndexOf(Date day, int serial)
{
    const auto days = (std::chrono::local_days{day} - kFirstDay).count();
    // For example, 2000-01-02 serial 1 gives index kDrawsPerDay, and 1999-12-31 serial
    // kDrawsPerDay gives -1.
    return static_cast<std::int64_t>(days) * kDrawsPerDay + (serial - 1);
}

std::string DrawSource::numberAt(std::int64_t index) const
{
    // The index is mixed, XORed with the seed and mixed again; each digit then takes one further
    // Mix and uses its value modulo 10.
    std::uint64_t state = Mix(m_seed ^ Mix(static_cast<std::uint64_t>(index)));
    std::string number(5, '0');
    for (char& digit : number) {
        state = Mix(state);
        digit = static_cast<char>('0' + state % 10);
    }
    return number;
}

Draw DrawSource::drawAt(std::int64_t index) const
{
    // Floor division, so negative indices fall on days before 2000: index -1 gives dayCount -1 and
    // serial kDrawsPerDay.
    const auto dayCount = index >= 0 ? index / kDrawsPerDay : (index - kDrawsPerDay + 1) / kDrawsPerDay;
    Draw draw;
    draw.index = index;
    draw.day = Date{kFirstDay + std::chrono::days{dayCount}};
    draw.serial = static_cast<int>(index - dayCount * kDrawsPerDay) + 1;
    draw.period = MakePeriodCode(draw.day, draw.serial);
    draw.number = numberAt(index);
    // The slot is dereferenced unchecked, so this relies on the serial lying between 1 and
    // kDrawsPerDay, which the arithmetic above ensures.
    draw.drawTime = *BuildDrawSchedule(draw.day).slot(draw.serial);
    draw.publishTime = draw.drawTime + m_delay;
    return draw;
}

std::optional<Draw> DrawSource::drawOf(std::string_view period) const
{
    if (!IsPeriodCode(period))
        return std::nullopt;
    return draw(*PeriodDate(period), *PeriodSerial(period));
}

Draw DrawSource::latestPublished(LocalTime now) const
{
    // Serial 120 of a day is drawn at the next midnight, so the newest draw may belong to yesterday
    // (or, with a long delay, to an earlier day still).
    Date day = DateOf(now);
    // At most four days are searched, from today back to three days earlier.
    for (int back = 0; back < 4; ++back, day = AddDays(day, -1)) {
        const DrawSchedule schedule = BuildDrawSchedule(day);
        for (int serial = kDrawsPerDay; serial >= 1; --serial) {
            if (*schedule.slot(serial) + m_delay <= now)
                return drawAt(IndexOf(day, serial));
        }
    }
    // Reached only when nothing in those four days is published; day has by then moved back a
    // fourth time, so this is the last draw four days before today.
    return drawAt(IndexOf(day, kDrawsPerDay));
}

std::vector<Draw> DrawSource::recentPublished(LocalTime now, int count) const
{
    std::vector<Draw> draws;
    if (count <= 0)
        return draws;
    const std::int64_t last = latestPublished(now).index;
    // Covers indices last - count + 1 through last, so count 3 with last 500 yields 498, 499 and
    // 500.
    for (std::int64_t index = last - count + 1; index <= last; ++index)
        draws.push_back(drawAt(index));
    return draws;
}

std::vector<Draw> DrawSource::publishedOn(Date day, LocalTime now) const
{
    std::vector<Draw> draws;
    const std::int64_t last = latestPublished(now).index;
    for (int serial = 1; serial <= kDrawsPerDay; ++serial) {
        const std::int64_t index = IndexOf(day, serial);
        // Serials are in time order, so the first unpublished one ends the day; a day not yet
        // started yields an empty list.
        if (index > last)
            break;
        draws.push_back(drawAt(index));
    }
    return draws;
}

} // namespace qinglan::planserver
