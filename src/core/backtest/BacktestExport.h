#pragma once

#include "Backtest.h"
#include "betting/BettingPlan.h"

#include <optional>
#include <string>
#include <vector>

namespace qinglan::backtest {

// The run's choices in one line as the export and the saved result show them: kind, positions,
// periods, 按期提取, cost, multiple and prize; then the plan's line ("倍投：无" when none).
std::string SettingsText(const BacktestRequest& request, const std::optional<betting::BettingPlan>& plan);

// The line above the summary of a cancelled run: "已取消，显示已完成的 N 期".
std::string CutShortText(const BacktestReport& report);

// Every line of the text with "# " before it, for the head of a CSV file.
std::string CommentLines(std::string_view text);

} // namespace qinglan::backtest
