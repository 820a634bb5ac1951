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

struct RankChartData
{
    std::vector<RankSeries> series;
    // One label per row, oldest first: the serial number (1-120) of the period the row stands for.
    std::vector<std::string> rowLabels;
};

// Reads the reply (lines "label:rank,rank,…", newest rank first, CR LF between lines, empty lines
// skipped). The last row is the latest draw, whose serial is given; the rows before it are the
// draws before, wrapping to the previous day's serials below 1. A line without ":" is an error.
Result<RankChartData> ParseRankChart(std::string_view reply, int latestSerial);

// The serial of the draw that lies `back` draws before the draw with serial latestSerial.
int SerialBefore(int latestSerial, int back);

} // namespace qinglan
