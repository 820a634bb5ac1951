#pragma once

#include "draws/HistoryDraw.h"
#include "makers/FiveStarMaker.h"
#include "model/DrawNumber.h"
#include "model/Result.h"

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan::backtest {

// A maker's settings run once for each of the newest stored periods, on the history as it stood
// before that period: how often the bets held the draw, at what cost, and which filter killed the
// winning number how often. The work runs on the caller's thread; a window runs it on a worker,
// shows the progress and may cancel it.

enum class MakerKind
{
    TwoStar,
    ThreeStar,
    FourStar,
    FiveStar,
    GroupSelect
};

// "2x", "3x", "4x", "5x", "zx": the names qinglan-tool uses.
std::optional<MakerKind> MakerKindFromName(std::string_view name);
std::string_view MakerKindName(MakerKind kind);
// How many positions a bet of the kind reads (group select: three, in any order).
int PositionCount(MakerKind kind);

// The caps of a request, the same for the window's boxes and qinglan-tool's options.
inline constexpr int kMostPeriods = 5000;
inline constexpr double kMostCost = 1000000; // one bet, 元
inline constexpr int kMostMultiple = 100000;
inline constexpr double kMostPrize = 1000000000; // one hit, 元

struct BacktestRequest
{
    MakerKind kind = MakerKind::ThreeStar;
    std::string settingsJson; // exactly what "保存设置…" writes
    PositionSet positions;    // where the draw is read
    int periods = 100;        // the newest stored periods, 1 - kMostPeriods
    bool refill = true;       // 按期提取: refill extracted boxes from the history before each period
    double cost = 2;          // one bet, 元
    int multiple = 1;
    double prize = 0;         // one hit; group select: a 组三 hit
    double groupSixPrize = 0; // group select: a 组六 hit
};

// The request with the kind's defaults: 后二, 后三, 后四 or 五星; 2 元, ×1; the straight prize
// (100, 1000, 10000, 100000), group select 320 and 160.
BacktestRequest DefaultRequest(MakerKind kind);

// Why the request cannot run, nothing when it can. The message starts with the field ("cost: from 0
// to 1000000, got nan"); qinglan-tool names its option with it.
std::optional<FieldError> CheckRequest(const BacktestRequest& request);

// A box of the settings that an extraction button filled: the test that reads it, the positions
// and the period count the extraction read.
struct ExtractedBoxNote
{
    std::string filter;
    PositionSet positions;
    int periods = 0;
    bool filled = false; // the box holds something as saved
    bool operator==(const ExtractedBoxNote&) const = default;
};

// The extracted boxes of the request's settings in the maker's order; none when they do not load.
std::vector<ExtractedBoxNote> ExtractedBoxNotes(const BacktestRequest& request);

// Where each extracted box reads the draw, for a quiet line beside the choice of positions:
// "提取：近期开出号 后三 近 2 期" and, when the tested positions differ, "（回测前三）". Empty when no
// box was extracted.
std::string ExtractionHint(const BacktestRequest& request);

// With 按期提取 off, the extracted boxes (and the five-star 直落's latest draw) hold what the newest
// draws held when the settings were saved: the winners of the very periods the run tests. The one
// line the window and the tool show above the summary then, nothing otherwise.
std::optional<std::string> HindsightNotice(const BacktestRequest& request);

// How many of the newest stored draws a run reads: the tested periods and, with 按期提取, the
// longest extraction behind the oldest of them. Settings that do not load need no more than the
// periods (the run reports them).
int HistoryNeeded(const BacktestRequest& request);

enum class PeriodOutcome
{
    Hit,
    Miss,
    Skipped, // no numeric draw ("——"): not tested
    Stopped  // generation stopped with a message: not tested
};

struct BacktestPeriod
{
    std::string period; // 期号
    std::string draw;   // 开奖号 as stored
    PeriodOutcome outcome = PeriodOutcome::Miss;
    long long bets = 0;
    std::vector<std::string> killers; // the filters that alone kill the winning number, in test order
    std::string message;              // the maker's message of a stopped period
    double cost = 0;                  // bets × cost × multiple
    double winnings = 0;              // prize × multiple on a hit
    double profit = 0;                // all periods so far, this one included
    // A hit or a miss: bets were made (a skipped or stopped period made none).
    bool tested() const { return outcome == PeriodOutcome::Hit || outcome == PeriodOutcome::Miss; }
    bool operator==(const BacktestPeriod&) const = default;
};

struct FilterTally
{
    std::string name;
    int winnerKills = 0;   // tested periods in which it alone killed the winning number (误杀)
    double share = 0;      // winnerKills of the tested periods
    double meanKilled = 0; // candidates it killed first (as the maker counts them) per tested period
    bool operator==(const FilterTally&) const = default;
};

struct BacktestSummary
{
    int requested = 0; // the periods asked for
    int tested = 0;
    int skipped = 0;
    int stopped = 0;
    int hits = 0;
    double hitRate = 0; // hits of tested, 0-1
    int longestHitRun = 0;
    int longestMissRun = 0;
    double meanBets = 0;
    double totalCost = 0;
    double totalReturn = 0;
    double profit = 0;
    double largestDrawdown = 0; // the deepest fall of the running profit below its earlier peak
    bool operator==(const BacktestSummary&) const = default;
};

struct BacktestReport
{
    std::vector<BacktestPeriod> periods; // oldest first
    BacktestSummary summary;
    std::vector<FilterTally> filters; // every filter that was on, most 误杀 first
    // Cancelled after the first period began: the periods finished by then, summed up as a whole
    // run would be; requested still tells how many were asked.
    bool cutShort = false;
    bool operator==(const BacktestReport&) const = default;
};

// The summary of the periods, oldest first, each period's running profit set on the way: how a run
// sums up its periods, and how an opened result is checked. requested is the periods asked for.
BacktestSummary SummarizePeriods(std::vector<BacktestPeriod>& periods, int requested);

struct BacktestControl
{
    // Called on the running thread with the periods done so far, at most about once per percent
    // and once at the end.
    std::function<void(int done, int total)> progress;
    // Checked at least once per period and between the steps of the preparation.
    const std::atomic<bool>* cancel = nullptr;
};

// Shared does the work that does not depend on the history once and only the extracted filters per
// period; PerPeriod runs the maker itself for every period (the slow yardstick of the same figures).
enum class BacktestMethod
{
    Shared,
    PerPeriod
};

inline constexpr std::string_view kMessageBacktestCancelled = "回测已取消。";
inline constexpr std::string_view kMessageNoHistoryToTest = "开奖记录中没有可回测的期号，请先更新奖号。";

// The history newest first, as the store reads it. The five-star table is needed unless the
// settings use a typed base. Fails with the settings' own error, the maker's message when the
// settings stop generation, kMessageNoHistoryToTest, or kMessageBacktestCancelled for a cancel
// during the preparation; a cancel once the periods are under way hands back the finished periods
// with cutShort set.
Result<BacktestReport> RunBacktest(const BacktestRequest& request,
                                   const std::vector<HistoryDraw>& newestFirst,
                                   const makers::FiveStarTable* table, const BacktestControl& control = {},
                                   BacktestMethod method = BacktestMethod::Shared);

// The texts the tool prints and the window shows.
std::string PeriodLine(const BacktestPeriod& period); // "240101001 12345 125注 中"
std::string_view OutcomeText(PeriodOutcome outcome);  // 中, 挂, 跳过, 中断
// What killed a period: the filters that killed the winner, "、" between them, or the message of
// a stopped period.
std::string KillersText(const BacktestPeriod& period);
std::string SummaryText(const BacktestSummary& summary); // a few lines
std::string FilterTableText(const std::vector<FilterTally>& filters);
// The cells of one row of that table: name, 误杀期数, 误杀率, 平均杀号.
std::array<std::string, 4> FilterTableRow(const FilterTally& filter);
// period,draw,bets,hit,killers with a header line; killers joined by ";".
std::string CsvText(const BacktestReport& report);
// Money without trailing zeros: "150300", "-12.5".
std::string MoneyText(double value);

} // namespace qinglan::backtest
