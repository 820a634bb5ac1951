#pragma once

#include "LatestDraw.h"
#include "PeriodCode.h"
#include "model/CivilTime.h"

#include <array>
#include <bitset>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan {

// The history download reads the results site's award pages, one per draw day, and replaces the
// stored draws of each day it reads.

inline constexpr std::string_view kHistoryWindowTitle = "下载历史开奖号";
inline constexpr std::string_view kHistoryChoiceCaption = "选择期数：";
inline constexpr std::string_view kHistoryStartButton = "开始下载";
inline constexpr std::string_view kHistoryInitialCount = "0/0";
inline constexpr std::string_view kHistoryDoneTitle = "下载";
inline constexpr std::string_view kHistoryDoneMessage = "历史奖号已下载完毕。";

// The numbers of periods the user can ask for, the first one chosen at first.
inline constexpr std::array<int, 12> kHistoryPeriodChoices = {100,  300,  500,  800,   1000,  1500,
                                                              2000, 3000, 5000, 10000, 20000, 50000};
std::string HistoryChoiceText(int periods); // "300期"

// Days to go back for a number of periods: periods / 120 rounded to the nearest whole number,
// halves to the even one (300 -> 2, 1500 -> 12, 50000 -> 417).
int HistoryDayCount(int periods);

// One run: the days to read, oldest first, from today minus the day count to today inclusive;
// the progress bar's maximum is the day count, so it is full one day before the last.
struct HistoryRunPlan
{
    int periods = 0;  // N, the count label's total
    int dayCount = 0; // D, the progress maximum
    std::vector<Date> days;
    // The progress value once the day at `dayIndex` (0 = the first) has started.
    int progressAt(int dayIndex) const { return dayIndex + 1 < dayCount ? dayIndex + 1 : dayCount; }
};
HistoryRunPlan PlanHistoryRun(Date today, int periods);

// "(" + n + "/" + N + ")".
std::string HistoryCountText(int counted, int periods);

// "/award/cqssc/" + yyyyMMdd + ".html".
std::string AwardPagePath(Date day);

// What a day's award page gives.
struct AwardPage
{
    Date day{}; // the draw day the page was read for
    // The page holds the results block; without it the day is left as it is stored.
    bool hasResults = false;
    // Serials from 001 on that have their period marker, up to the first missing one: what the
    // count label counts.
    int periodsListed = 0;
    // The highest serial whose marker the page shows, whether or not the serials before it are
    // all there.
    int lastSerialShown = 0;
    // The serials whose marker the page shows, to name those it lacks.
    std::bitset<kDrawsPerDay + 1> serialsShown;
    // Those of them whose text is five digits, by serial; the rows that replace the day.
    std::vector<ReportedDraw> draws;
    // The page was read whole: it lists at least one period, every serial up to the last one it
    // shows, and every one of them reads as five digits. A page with a gap in its serials or a row
    // that does not read is not a day's results, only part of them.
    bool complete() const
    {
        return hasResults && periodsListed > 0 && periodsListed == lastSerialShown &&
               draws.size() == static_cast<std::size_t>(periodsListed);
    }
    // The page shows a period whose draw time has not come by now (the program's clock): it is
    // not the day's results, whatever else it holds.
    bool listsUndrawn(LocalTime now) const;
    // A past day (its last serial drawn by now) whose page stops before the day's last serial:
    // the page may read whole up to where it stops, but it is not the whole day.
    bool cutShort(LocalTime now) const;
    // Whether the stored rows of the day are to be replaced by `draws`, given how many rows are
    // stored for it. Only a complete page replaces a day, and never with fewer draws than are
    // stored: a page cut cleanly between two entries looks complete, and a site that lags behind
    // the latest-draw retrieval lists fewer of today's draws than are already stored. A page that
    // lists draws still to come, or a past day's page cut short, replaces nothing.
    bool replacesDay(std::size_t storedRows, LocalTime now) const
    {
        return complete() && !listsUndrawn(now) && !cutShort(now) && draws.size() >= storedRows;
    }
};

// Reads a day's award page. A period's marker is data-period="yyMMddNNN">; its number is the
// first five characters other than blanks from 11 characters before the first marker of the
// period. One pass over the page, however large or broken.
AwardPage ParseAwardPage(std::string_view page, Date day);

} // namespace qinglan
