#pragma once

#include "Backtest.h"
#include "betting/BettingPlan.h"

#include <array>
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
    std::optional<betting::BettingPlan> plan; // its baseMultiple is the request's multiple
    // The number typed for each 方式 in kPlanKindNames' order (the window keeps one per kind), as
    // typed; empty when not kept (files of older versions keep none).
    std::array<std::string, std::size(betting::kPlanKindNames)> planValues;
};

inline constexpr std::string_view kMessageResultTampered = "结果文件的汇总与各期不符，可能已被修改";

inline constexpr int kResultFileVersion = 1;
// No saved result comes near this: 5000 periods take about a megabyte, a typed five-star base less.
inline constexpr std::size_t kMostResultFileBytes = 8 * 1024 * 1024;
// The longest text of any one field but the maker's settings (a period's message, a filter's name).
inline constexpr std::size_t kMostResultText = 4096;
// The maker's settings as "保存设置…" writes them: the longest, a typed base of every five-star
// number, is under a megabyte.
inline constexpr std::size_t kMostResultSettingsBytes = 2 * 1024 * 1024;
// A filter's name, and so each name of a period's killers.
inline constexpr std::size_t kMostFilterName = 256;

// The result as JSON, UTF-8, indented a little so that it reads in an editor.
std::string SaveResultJson(const SavedResult& result);

// A file from anywhere, checked as it is parsed (nesting, the items of each list, texts bounded)
// and then every field (types, counts at most kMostPeriods, a period's killers among the filters),
// the request as CheckRequest wants it, and the summary, the running profits and the filters'
// counts worked out again from the periods (kMessageResultTampered when they disagree). The error
// is a Chinese sentence naming the field. planValues is read when the file has it.
Result<SavedResult> LoadResultJson(std::string_view text);

} // namespace qinglan::backtest
