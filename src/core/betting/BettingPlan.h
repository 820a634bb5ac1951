#pragma once

#include "model/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan::backtest {
struct BacktestRequest;
struct BacktestReport;
} // namespace qinglan::backtest

namespace qinglan::betting {

// Betting plans (倍投): the multiple raised after a miss until a hit, applied to a back-test's
// periods or laid out as a plan table. Money is exact: integer fen (1 元 = 100 fen).
using Fen = std::int64_t;

// "12.5" → 1250; at most two decimals, no sign; nothing for anything else.
std::optional<Fen> FenFromText(std::string_view yuan);
Fen FenFromYuan(double yuan); // rounded to the nearest fen
// "1250" → "12.50", "-300" → "-3.00": yuan with two decimals.
std::string YuanText(Fen fen);

enum class PlanKind
{
    Fixed,      // 固定: the same multiple every period
    Doubling,   // 翻倍: after a miss the multiple × factor, after a hit back to the start
    ProfitRate, // 利润率: the smallest multiple whose hit pays profitPercent over the cycle's spending
    Custom      // 自定义: the typed multiples in turn, back to the first after a hit
};

inline constexpr std::string_view kPlanKindNames[] = {"固定", "翻倍", "利润率", "自定义"};

// The caps the window's boxes and qinglan-tool's options share.
inline constexpr std::int64_t kMostPlanMultiple = 1000000000; // no multiple beyond this, ever
inline constexpr int kMostProfitPercent = 10000;
inline constexpr int kMostCustomSteps = 1000;
inline constexpr int kMostPlanTableSteps = 1000;

struct BettingPlan
{
    PlanKind kind = PlanKind::Fixed;
    std::int64_t multiple = 1;           // 固定: the multiple; 翻倍 and 利润率: the first step's
    int factor = 2;                      // 翻倍: k ≥ 1
    int profitPercent = 10;              // 利润率: P ≥ 0
    std::vector<std::int64_t> multiples; // 自定义: one per step, each ≥ 1
    std::int64_t maxMultiple = 0;        // 限倍: a step that would go above it abandons the cycle; 0 = none
    int stopAfter = 0;                   // 止损: abandon the cycle after this many misses in a row; 0 = none
    std::optional<Fen> capital;          // starting capital; none = the balance may go below zero
    // The back-test's 倍数 (the plan table's starting multiple): every step bets the plan's multiple
    // times this, so a 翻倍 plan over 倍数 2 bets ×2, ×4, ×8 … The multiples the run and the table
    // show, and 限倍, are those bet.
    std::int64_t baseMultiple = 1;
    bool operator==(const BettingPlan&) const = default;
};

// "利润率:20", "翻倍:2", "固定:3", "自定义:1,2,4,8" (a full-width colon and comma also read). The
// error says what is wrong in the words the tool prints.
Result<BettingPlan> ParsePlanText(std::string_view text);
// The same text back: "利润率:20".
std::string PlanText(const BettingPlan& plan);
// Why the plan cannot run, nothing when it can (factor below 1, an empty or non-positive list …).
std::optional<FieldError> CheckPlan(const BettingPlan& plan);

// The plan that bets the same multiple every period: the run before any plan (倍投前) at that 倍数.
BettingPlan FlatPlan(std::int64_t multiple);

// One period a plan bets on, at multiple 1.
struct PlanInput
{
    std::string period; // 期号, for the texts
    bool tested = true; // false: the back-test made no bets (skipped, stopped); the plan waits
    bool hit = false;
    Fen cost = 0;       // bets × cost of one bet
    Fen prize = 0;      // what a hit returns at multiple 1 (0 on a miss is fine unless 利润率 sizes on it)
    // What 利润率 counts on a hit paying when it sizes the step, before the draw is known (group
    // select: the smaller of the 组三 and 组六 prizes, whatever the draw turns out to be); none = prize.
    std::optional<Fen> sizingPrize;
};

// The back-test's periods at multiple 1, oldest first: cost = bets × the request's cost of a bet;
// prize = the request's prize (group select: the 组三 or 组六 prize as the draw falls).
std::vector<PlanInput> PlanInputs(const backtest::BacktestRequest& request, const backtest::BacktestReport& report);

enum class CycleEnd
{
    None,     // the period did not end a cycle
    Won,      // a hit
    StopLoss, // 止损: stopAfter misses in a row
    Capped,   // the next step would have gone above 限倍
    ListEnd,  // 自定义: the last typed multiple missed
};

struct PlanPeriod
{
    std::int64_t multiple = 0; // 0 for a period the plan did not bet on
    Fen spent = 0;
    Fen returned = 0;
    Fen balance = 0; // after this period, starting capital included (0 without one)
    int step = 0;    // 1 for the first period of a cycle, 0 when not bet
    CycleEnd end = CycleEnd::None;
    bool operator==(const PlanPeriod&) const = default;
};

struct PlanSummary
{
    Fen startingCapital = 0;
    Fen finalBalance = 0;
    Fen totalSpent = 0;
    Fen totalReturned = 0;
    double returnPerYuan = 0; // totalReturned / totalSpent, 0 when nothing was spent
    int cycles = 0;           // begun
    int cyclesWon = 0;
    int cyclesStopLoss = 0;
    int cyclesCapped = 0;
    int cyclesListEnd = 0;
    int longestMissRun = 0;
    std::int64_t longestMissRunMultiple = 0; // the multiple the longest miss run reached
    Fen largestDrawdown = 0; // 最大回撤: the deepest fall of the balance below an earlier peak
    // 资金需求: the least starting capital that never goes bust over this history: the deepest the
    // balance (without capital) falls once a period's bets are paid, as a positive amount.
    Fen capitalNeeded = 0;
    std::optional<int> bustAt; // 爆仓: index of the period the balance could not pay; the plan stopped there
    std::optional<int> stoppedAt; // index of the period where a multiple or sum would overflow; stopped
    std::string stopMessage;      // why it stopped there
    bool operator==(const PlanSummary&) const = default;
};

// 本期该投: what the plan bets on the period after the last input, where its cycle stands then.
// The bets of that period are not made yet: the newest tested period's cost (and prize, for
// 利润率) stand for them.
struct NextBet
{
    std::string period;        // the period after the last input's; empty when that one is no 期号
    bool bets = false;         // false: the plan bets no more (why says so)
    int step = 0;              // of the cycle, 1 for a new one
    std::int64_t multiple = 0; // as bet, the back-test's 倍数 included
    Fen cost = 0;
    std::string why; // when it does not bet: bust, stopped, nothing tested yet, a balance too small
    bool operator==(const NextBet&) const = default;
};

struct PlanRun
{
    std::vector<PlanPeriod> periods; // one per input; after a bust or a stop the rest bet nothing
    PlanSummary summary;
    NextBet next;
    bool operator==(const PlanRun&) const = default;
};

// The plan over the inputs, oldest first. Fails only when CheckPlan does, or when a 利润率 step can
// never reach its rate (a hit pays no more than that period's bets cost): kMessageRateUnreachable.
Result<PlanRun> RunPlan(const BettingPlan& plan, const std::vector<PlanInput>& inputs);

inline constexpr std::string_view kMessageRateUnreachable =
    "中奖奖金不高于当期投入，利润率倍投无法达到所设利润率。";

// The plain facts beside every plan: the same history at the back-test's 倍数 and what one yuan of a single
// bet returns on average (prize × hit rate ÷ cost per period). No plan changes that figure.
struct HonestFigures
{
    std::int64_t multiple = 1; // the back-test's 倍数, at which atOne bets
    int tested = 0;
    int hits = 0;
    double hitRate = 0;
    double expectedReturnPerYuan = 0;
    PlanSummary atOne; // FlatPlan(multiple): no cap, no capital
};
HonestFigures HonestFiguresOf(const std::vector<PlanInput>& inputs, std::int64_t multiple);

// The line the window and the tool show under every plan result.
inline constexpr std::string_view kPlanHonestNote = "倍投只改变每期的投入，不改变每元投入的期望回报；过去的开奖不能预测下一期。";

// 倍投计划表: a plan laid out step by step without a back-test.
struct PlanTableRequest
{
    std::int64_t bets = 1;
    Fen costPerBet = 200;
    Fen prize = 0; // one hit at multiple 1
    BettingPlan plan; // 固定, 翻倍, 利润率 or 自定义; its 限倍 ends the table early; its
                      // baseMultiple is the starting multiple every step's multiple is times
    int steps = 10;   // 1 - kMostPlanTableSteps
};

struct PlanTableStep
{
    int step = 0;
    std::int64_t multiple = 0;
    Fen cost = 0;   // 当期投入
    Fen total = 0;  // 累计投入
    Fen ret = 0;    // 中奖返奖
    Fen profit = 0; // 中奖盈利: ret - total
    double rate = 0; // 盈利率: profit / total, per cent
    bool operator==(const PlanTableStep&) const = default;
};

struct PlanTable
{
    std::vector<PlanTableStep> steps;
    Fen totalIfAllMiss = 0; // what a player must be ready to lose
    std::string stopMessage; // set when 限倍 or the multiple cap ended the table before its steps
};

// What BuildPlanTable refuses: a figure out of the windows' caps, or a plan CheckPlan refuses.
std::optional<FieldError> CheckPlanTable(const PlanTableRequest& request);
Result<PlanTable> BuildPlanTable(const PlanTableRequest& request);

// The texts: a few summary lines; the plan table as aligned text, or with csv a header
// "step,multiple,cost,total,return,profit,rate" and one line per step (yuan and per cent with two
// decimals), then "# " and the stop message when the table was cut short. A table of no step is,
// as text, its stop message alone.
std::string PlanSummaryText(const PlanSummary& summary, const std::vector<PlanInput>& inputs);
std::string HonestFiguresText(const HonestFigures& figures);
std::string PlanTableText(const PlanTable& table, bool csv);

// A period's plan columns, for after its line in the back-test's list: "×4 余额 -120.00".
std::string PlanPeriodText(const PlanPeriod& period);
// "本期该投（第 240101008 期）：第 3 步，8 倍，投入 160.00元", or why the plan bets no more.
std::string NextBetText(const NextBet& next);
// The back-test's CSV (its five columns as backtest::CsvText writes them) with cost,return,balance
// of the run before any plan (FlatPlan of the back-test's 倍数) after them, and multiple,plan_balance of the
// plan's run after those when one is given. Money in 元 with two decimals.
std::string PlanCsvText(const backtest::BacktestReport& report, const PlanRun& flat, const PlanRun* plan);

} // namespace qinglan::betting
