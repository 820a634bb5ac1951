#pragma once

#include "model/Result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan {

// The fields of the rank-chart request, taken from a play name "class_places_kind_N期_quantity".
struct RankChartQuery
{
    int periods = 20; // the period box's number
    std::string playClass;
    std::string places;
    std::string kind;
    std::string periodCount; // without "期"
    std::string quantity;
};
Result<RankChartQuery> RankChartQueryOf(std::string_view playName, int periods);

// The number of a period box entry such as "20期"; nothing for any other text.
std::optional<int> PeriodsOfBoxText(std::string_view text);

// One plan of the chart: its label and its ranks oldest first, one per row; a rank the reply did
// not give as a number is missing.
struct RankSeries
{
    std::string label;
    std::vector<std::optional<int>> ranks;
};

// What the chart takes of a reply: a play ranking fills one page of the plan grid (13 × 5 entries),
// so a play has at most that many plans; the period box offers at most 50 periods.
inline constexpr std::size_t kMaxChartPlans = 65;
inline constexpr int kMaxChartPeriods = 50;

struct RankChartData
{
    std::vector<RankSeries> series;
    // One label per row, oldest first: the serial number (1-120) of the period the row stands for.
    std::vector<std::string> rowLabels;
    // What the reply held beyond what the chart takes: plans after the first kMaxChartPlans, and
    // whether some plan gave more ranks than the periods asked for (only the newest are kept).
    std::size_t plansLeftOut = 0;
    bool ranksLeftOut = false;
};

// Reads the reply (lines "label:rank,rank,…", newest rank first, CR LF between lines, empty lines
// skipped). The last row is the latest draw, whose serial is given; the rows before it are the
// draws before, wrapping to the previous day's serials below 1. A line without ":" is an error.
// Only the first kMaxChartPlans plans and each plan's newest maxPeriods ranks (at most
// kMaxChartPeriods) are read; the rest is counted as left out, never parsed or kept.
Result<RankChartData> ParseRankChart(std::string_view reply, int latestSerial,
                                     int maxPeriods = kMaxChartPeriods);

// The note the chart shows when a reply held more than it takes; empty when nothing was left out.
std::string RankChartNote(const RankChartData& chart, int maxPeriods);

// The serial of the draw that lies `back` draws before the draw with serial latestSerial.
int SerialBefore(int latestSerial, int back);

} // namespace qinglan
