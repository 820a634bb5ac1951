#pragma once

#include "draws/HistoryDraw.h"
#include "model/DrawNumber.h"
#include "model/Result.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan {

inline constexpr std::string_view kNoPositionMessage = "请选择要验证的位数。";
inline constexpr std::string_view kNoBetsMessage = "请输入需要验证的号码。";
inline constexpr std::string_view kEmptyHistoryMessage = "开奖记录中没有可验证的期号，请先更新奖号。";
inline constexpr std::string_view kVerificationCancelled = "验证已取消。";
// What the result box shows while a verification runs.
inline constexpr std::string_view kVerifyingText = "正在验证,请稍候...";

// The period counts the window offers ("100期" … "10000期").
inline constexpr int kVerificationPeriods[] = {100, 300, 500, 800, 1000, 3000, 5000, 10000};

// The count label of the bets box: "待验证号码：" + items + " 注", commas and line breaks counting
// as blanks.
std::string BetsCountLabel(std::string_view betsText);

// Which checks fail before any draw is read: no position chosen, then no bets. The message is
// the one to show; nothing when the verification may go ahead.
std::optional<Error> CheckVerificationInput(const PositionSet& positions, std::string_view betsText);

struct VerificationReport
{
    std::string lines; // one line per draw, newest first, each ending in "\n"
    int draws = 0;
    int misses = 0;
    int longestHitRun = 0;
    int longestHitLine = 0; // line number of the record run's last (oldest) draw; 0 when no run
    int longestMissRun = 0;
    int longestMissLine = 0;

    // "共验证 … 期，其中挂 … 期，中奖率：…%", the empty line and the two run lines.
    std::string summary() const;
    // The report as the result box shows it: the lines, an empty line, the summary.
    std::string text() const { return lines + "\n" + summary(); }
};

// Hit rate of hits out of draws with two decimals, rounded half away from zero ("60.00").
// draws must be positive.
std::string HitRateText(int hits, int draws);

// Called now and then with the draws done so far; returning false stops the verification.
using VerificationProgress = std::function<bool(std::size_t done, std::size_t total)>;

// Reads each draw (newest first) at the positions and tells whether that key occurs anywhere in
// the bets text (a hit, 中) or not (a miss, 挂); a draw without a numeric result is a miss.
// Fails with the messages above on no position, no bets, no draw at all, or when stopped.
Result<VerificationReport> VerifyBets(const PositionSet& positions, std::string_view betsText,
                                      const std::vector<HistoryDraw>& newestFirst,
                                      const VerificationProgress& progress = {});

} // namespace qinglan
