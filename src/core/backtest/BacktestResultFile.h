#pragma once

#include "Backtest.h"
#include "betting/BettingPlan.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qinglan::backtest {

// A back-test kept on disk ("保存结果…") and opened again ("打开结果…") without running it: the
// request with the maker's settings, the report as it was shown, and the betting plan, if one was on.
struct SavedResult
{
    BacktestRequest request;
    BacktestReport report;
    std::optional<betting::BettingPlan> plan;
};

inline constexpr int kResultFileVersion = 1;
// No saved result comes near this: 5000 periods take about a megabyte, a typed five-star base less.
inline constexpr std::size_t kMostResultFileBytes = 8 * 1024 * 1024;
// The longest text of any one field but the maker's settings (a period's message, a filter's name).
inline constexpr std::size_t kMostResultText = 4096;

// The result as JSON, UTF-8, indented a little so that it reads in an editor.
std::string SaveResultJson(const SavedResult& result);

// A file from anywhere: every field checked (types, counts at most kMostPeriods, texts bounded),
// the request as CheckRequest wants it. The error is a Chinese sentence naming the field.
Result<SavedResult> LoadResultJson(std::string_view text);

} // namespace qinglan::backtest
