#include "HistoryDownload.h"

#include "PeriodCode.h"
#include "model/DrawNumber.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace qinglan {
namespace {

constexpr std::string_view kResultsBlock = "<div class=\"lottery-results\">";
constexpr std::string_view kMarkerStart = "data-period=\"";
constexpr std::size_t kCodeLength = 9;
constexpr std::size_t kNumberLead = 11; // characters before the marker where the number starts

bool IsUtf8Continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

// The start of the character `count` characters before `at`; nothing when the page does not
// reach that far back.
std::optional<std::size_t> CharactersBefore(std::string_view page, std::size_t at, std::size_t count)
{
    std::size_t pos = at;
    while (count > 0) {
        if (pos == 0)
            return std::nullopt;
        --pos;
        if (!IsUtf8Continuation(page[pos]))
            --count;
    }
    return pos;
}

// The first five characters other than blanks from `from` on.
std::string NumberFrom(std::string_view page, std::size_t from)
{
    std::string number;
    for (std::size_t pos = from; pos < page.size() && number.size() < kDrawDigits; ++pos) {
        if (page[pos] != ' ')
            number += page[pos];
    }
    return number;
}

} // namespace

std::string HistoryChoiceText(int periods)
{
    return std::to_string(periods) + "期";
}

int HistoryDayCount(int periods)
{
    if (periods <= 0)
        return 0;
    const int whole = periods / kDrawsPerDay;
    const int twiceRest = 2 * (periods % kDrawsPerDay);
    if (twiceRest > kDrawsPerDay || (twiceRest == kDrawsPerDay && whole % 2 == 1))
        return whole + 1;
    return whole;
}

HistoryRunPlan PlanHistoryRun(Date today, int periods)
{
    HistoryRunPlan plan;
    plan.periods = periods;
    plan.dayCount = HistoryDayCount(periods);
    plan.days.reserve(static_cast<std::size_t>(plan.dayCount) + 1);
    for (int back = plan.dayCount; back >= 0; --back)
        plan.days.push_back(AddDays(today, -back));
    return plan;
}

std::string HistoryCountText(int counted, int periods)
{
    return "(" + std::to_string(counted) + "/" + std::to_string(periods) + ")";
}

std::string AwardPagePath(Date day)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d%02u%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return std::string("/award/cqssc/") + buffer + ".html";
}

AwardPage ParseAwardPage(std::string_view page, Date day)
{
    AwardPage result;
    result.day = day;
    result.hasResults = page.find(kResultsBlock) != std::string_view::npos;
    if (!result.hasResults)
        return result;

    // Where each serial's first marker starts, found in one pass: looking every serial up on its
    // own would read a large page 120 times.
    const std::string dayPart = PeriodDayPart(day);
    std::array<std::size_t, kDrawsPerDay + 1> firstMarker;
    firstMarker.fill(std::string_view::npos);
    for (std::size_t at = page.find(kMarkerStart); at != std::string_view::npos;
         at = page.find(kMarkerStart, at + kMarkerStart.size())) {
        const std::size_t code = at + kMarkerStart.size();
        if (page.size() - code < kCodeLength + 2)
            break;
        if (page.compare(code, dayPart.size(), dayPart) != 0 || page[code + kCodeLength] != '"' ||
            page[code + kCodeLength + 1] != '>')
            continue;
        const auto serial = PeriodSerial(page.substr(code, kCodeLength));
        if (!serial || *serial < 1 || *serial > kDrawsPerDay)
            continue;
        result.lastSerialShown = std::max(result.lastSerialShown, *serial);
        result.serialsShown.set(static_cast<std::size_t>(*serial));
        auto& first = firstMarker[static_cast<std::size_t>(*serial)];
        if (first == std::string_view::npos)
            first = at;
    }

    // Periods not drawn yet are not on the page: the first missing serial ends the day.
    for (int serial = 1; serial <= kDrawsPerDay; ++serial) {
        const std::size_t at = firstMarker[static_cast<std::size_t>(serial)];
        if (at == std::string_view::npos)
            break;
        ++result.periodsListed;
        // A marker too close to the start of the page has no number in front of it.
        const auto from = CharactersBefore(page, at, kNumberLead);
        if (!from)
            continue;
        std::string number = NumberFrom(page, *from);
        if (!IsDrawNumber(number))
            continue;
        result.draws.push_back(ReportedDraw{MakePeriodCode(day, serial), std::move(number), FormatDate(day)});
    }
    return result;
}

bool AwardPage::listsUndrawn(LocalTime now) const
{
    return lastSerialShown > 0 && !IsDrawnBy(MakePeriodCode(day, lastSerialShown), now);
}

bool AwardPage::cutShort(LocalTime now) const
{
    return periodsListed < kDrawsPerDay && IsDrawnBy(MakePeriodCode(day, kDrawsPerDay), now);
}

} // namespace qinglan
