#pragma once

#include "draws/DrawStatistics.h"
#include "draws/HistoryDraw.h"
#include "model/DrawNumber.h"
#include "model/Result.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan::makers {

inline constexpr std::string_view kMessageGroupSelectPositions = "组选只针对三星玩法，请选择不同的三个位置。";
// The period counts the group-select grid offers.
inline constexpr int kGroupSelectPeriods[] = {100, 200, 500};

// One row of the group-select statistics grid.
struct GroupSelectStatisticsRow
{
    std::string period;      // 期号
    std::string number;      // 开奖号 as stored
    std::string groupNumber; // the distinct digits at the positions, ascending; empty for a non-numeric draw
    std::string sum;         // 和值 of the three digits
    std::string span;        // 跨度
    std::string shape;       // 组六, 组三 or 豹子
    bool hasOmissions = false; // the M - 1 oldest rows carry none
    std::array<int, 10> omissions{};
    bool operator==(const GroupSelectStatisticsRow&) const = default;
};

// The rows for three positions, newest first. Omissions count, from each row back in time, the
// rows whose source text (开奖号, or the group number) lacks the digit, at most the window.
// Fails with the position message unless exactly three positions are given.
Result<std::vector<GroupSelectStatisticsRow>> GroupSelectStatistics(const std::vector<HistoryDraw>& newestFirst,
                                                                    const PositionSet& positions,
                                                                    int omissionWindow, OmissionSource source);

} // namespace qinglan::makers
