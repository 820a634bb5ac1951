#pragma once

#include "HistoryDraw.h"
#include "model/DrawNumber.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan {

// Which text the omission counts look at: the whole draw number, or the digits at the picked
// positions only.
enum class OmissionSource { DrawNumber, SubNumber };

inline constexpr int kLargestOmissionWindow = 30;
// The period counts and omission sources the statistics window offers.
inline constexpr int kStatisticsPeriods[] = {100, 200, 500, 1000};
inline constexpr std::array<std::string_view, 2> kOmissionSourceNames = {"开奖号", "统计号"};

struct StatisticsSettings
{
    PositionSet positions;  // may be empty
    int omissionWindow = 10; // M, 1-30: how many rows each omission count looks at
    OmissionSource source = OmissionSource::DrawNumber;
};

// One row of the statistics grid.
struct StatisticsRow
{
    std::string period;    // 期号
    std::string number;    // 开奖号 as stored
    std::string subNumber; // 统计号: the digits at the picked positions; empty for a non-numeric draw
    bool analysed = false; // whether the draw is numeric; the analysis fields are empty otherwise
    std::string shape;     // 组选: 对子 (two positions), 组三/组六/豹子, 组24 …, 组120 …, or empty
    std::string sum;       // 和值
    std::string span;      // 跨度
    std::string road;      // 012路
    std::string bigSmall;  // 大小
    std::string oddEven;   // 奇偶
    std::string edgeMiddle; // 边中
    // Whether every character of the pattern is the same class (大大大, 奇奇, 边边边边 …); the grid
    // marks those.
    bool bigSmallUniform = false;
    bool oddEvenUniform = false;
    bool edgeMiddleUniform = false;
    // For each digit: how many rows, from this one back in time, pass before one whose text holds
    // it, at most M. Only the rows that have M rows from themselves back carry counts.
    bool hasOmissions = false;
    std::array<int, 10> omissions{};
};

// The rows of the statistics window, newest first, one per draw.
std::vector<StatisticsRow> BuildStatisticsRows(const std::vector<HistoryDraw>& newestFirst,
                                               const StatisticsSettings& settings);

// For the chart under the grid: each digit's current omission (the newest row's count) and its
// largest count among the listed rows. Nothing available when no row carries counts.
struct OmissionSummary
{
    bool available = false;
    std::array<int, 10> current{};
    std::array<int, 10> largest{};
};
OmissionSummary SummariseOmissions(const std::vector<StatisticsRow>& rows);

} // namespace qinglan
