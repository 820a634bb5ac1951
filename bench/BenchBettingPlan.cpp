/*
 * Times the betting-plan code over 5000 made-up back-test periods. It runs plans of four kinds
 * parsed from their texts, turns a back-test report into plan inputs with PlanInputs, computes
 * HonestFiguresOf with argument 1, and builds a plan table. Inputs uses a fixed seed, so every
 * benchmark sees the same periods.
 */
#include "backtest/Backtest.h"
#include "betting/BettingPlan.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {

using namespace qinglan;
using namespace qinglan::betting;

constexpr int kPeriods = 5000;

// 5000 periods of a back-test: about one hit in nine, now and then a skipped period, 40 to 59 bets
// of 2 元, 1000 元 a hit.
std::vector<PlanInput> Inputs()
{
    std::mt19937 random(7);
    std::vector<PlanInput> inputs;
    for (int i = 0; i < kPeriods; ++i) {
        PlanInput input;
        input.period = std::to_string(240000000 + i);
        // About one period in 40 is untested; such a period never hits and costs 0.
        input.tested = random() % 40 != 0;
        input.hit = input.tested && random() % 9 == 0;
        // 200 times 40 to 59 bets: 47 bets give 9400.
        input.cost = input.tested ? Fen(200) * (40 + static_cast<Fen>(random() % 20)) : 0;
        // The prize is set on every period, hit or not.
        input.prize = 100000;
        inputs.push_back(std::move(input));
    }
    return inputs;
}

void RunPlanOver(benchmark::State& state, const char* text)
{
    const auto inputs = Inputs();
    BettingPlan plan = ParsePlanText(text).value();
    // The multiple cap and the capital are raised so that no limit ends the run early.
    plan.maxMultiple = 10000;
    plan.stopAfter = 20;
    // 100000000 × 100 = 10000000000.
    plan.capital = Fen(100000000) * 100;
    const auto once = RunPlan(plan, inputs);
    // One untimed run checks the plan goes through all periods without busting or stopping and
    // completes at least 100 cycles; otherwise the benchmark is skipped, so a short run is never
    // timed.
    if (!once.ok() || once->summary.bustAt || once->summary.stoppedAt || once->summary.cycles < 100) {
        state.SkipWithError("the plan does not run through the 5000 periods");
        return;
    }
    for (auto _ : state) {
        auto run = RunPlan(plan, inputs);
        benchmark::DoNotOptimize(run);
    }
}

BENCHMARK_CAPTURE(RunPlanOver, Fixed, "固定:3")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunPlanOver, Doubling, "翻倍:2")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunPlanOver, ProfitRate, "利润率:20")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunPlanOver, Custom, "自定义:1,2,4,8,16,32,64")->Unit(benchmark::kMicrosecond);

// What the window and the tool do after a back-test: inputs, the plan, the run at ×1 and the texts.
void PlanInputsOf(benchmark::State& state)
{
    // Only period, draw, outcome and 120 bets are filled; every other field keeps its default.
    auto request = backtest::DefaultRequest(backtest::MakerKind::GroupSelect);
    backtest::BacktestReport report;
    std::mt19937 random(3);
    for (int i = 0; i < kPeriods; ++i) {
        backtest::BacktestPeriod period;
        period.period = std::to_string(240000000 + i);
        char draw[8];
        std::snprintf(draw, sizeof draw, "%05u", static_cast<unsigned>(random() % 100000));
        period.draw = draw;
        period.outcome = random() % 9 == 0 ? backtest::PeriodOutcome::Hit : backtest::PeriodOutcome::Miss;
        period.bets = 120;
        report.periods.push_back(std::move(period));
    }
    for (auto _ : state) {
        auto inputs = PlanInputs(request, report);
        benchmark::DoNotOptimize(inputs);
    }
}
BENCHMARK(PlanInputsOf)->Unit(benchmark::kMicrosecond);

void HonestFiguresOver(benchmark::State& state)
{
    const auto inputs = Inputs();
    for (auto _ : state) {
        auto figures = HonestFiguresOf(inputs, 1);
        benchmark::DoNotOptimize(figures);
    }
}
BENCHMARK(HonestFiguresOver)->Unit(benchmark::kMicrosecond);

void PlanTableOf(benchmark::State& state)
{
    // A profit-rate plan of 10, with the step count at kMostPlanTableSteps.
    PlanTableRequest request{10, 200, 10000, ParsePlanText("利润率:10").value(), kMostPlanTableSteps};
    for (auto _ : state) {
        auto table = BuildPlanTable(request);
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(PlanTableOf)->Unit(benchmark::kMicrosecond);

} // namespace
