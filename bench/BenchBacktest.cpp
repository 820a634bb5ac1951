// The back-test over 1000 periods with every filter kind on and the extracted boxes refilled, beside
// the maker run once per period on the same refilled settings; the cancel delay of a 5000-period
// five-star run and the memory a five-star run adds.
#include "backtest/Backtest.h"
#include "backtest/MakerAdapters.h"
#include "makers/FiveStarMaker.h"
#include "makers/MakerModel.h"
#include "makers/MakerSettingsJson.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>

namespace {

using namespace qinglan;
using namespace qinglan::backtest;

constexpr int kPeriods = 1000;

// 10000 draws, newest first, one in fifty without a result.
const std::vector<HistoryDraw>& History()
{
    static const auto history = [] {
        std::vector<HistoryDraw> draws;
        std::mt19937 random(11);
        for (int i = 0; i < 10000; ++i) {
            char number[8];
            std::snprintf(number, sizeof number, "%05u", static_cast<unsigned>(random() % 100000));
            draws.push_back({std::to_string(300000000 - i), i % 50 == 7 ? "——" : number});
        }
        return draws;
    }();
    return history;
}

const makers::FiveStarTable& Table()
{
    static const auto table = makers::ClassifiedFiveStarTable();
    return table;
}

std::vector<std::string> Numbers()
{
    std::vector<std::string> numbers;
    for (const auto& draw : History())
        numbers.push_back(draw.number);
    return numbers;
}

// Every filter kind of the three-star window; the recent numbers of 50 draws extracted.
const char* kThreeStar = R"({"rows": ["012345678", "0123456789", "123456789"], "bankerDigits": "39",
    "bankerCounts": [0, 1, 2], "countMode": "计重", "groups": "0369 124578 56789", "groupCounts": [1, 2, 3],
    "combos": "37 19", "sums": [0, 1, 26, 27], "roads": ["000", "120"], "spans": [0, 9], "size": ["大大大"],
    "parity": ["奇偶奇"], "edge": ["中中中"], "compound": "12*34*56", "broken": "01*23*45",
    "shapes": ["豹子", "上阶梯", "凸形号", "两连号", "三连号"], "recent": "",
    "refill": {"recent": {"periods": 50, "positions": "345"}}})";

// Every filter kind of the five-star window; every box that a button fills extracted, the recent
// numbers from 5000 draws.
const char* kFiveStar = R"({"rows": ["012345678", "0123456789", "0123456789", "0123456789", "0123456789"],
    "bankerDigits": "3", "bankerCounts": [0, 1, 2], "countMode": "计重", "groups": "0369 124578 56789",
    "groupCounts": [1, 2, 3], "combos": "379 128 456", "sums": [0, 1, 2, 3, 42, 43, 44, 45], "spans": [0, 1],
    "fiveShapes": ["上山", "下山", "五连"], "groupKinds": ["豹子", "组5"], "repeat": 3,
    "refill": {"roadText": {"periods": 5}, "size": {"periods": 1}, "parity": {"periods": 1},
    "edge": {"periods": 1}, "recent": {"periods": 5000}, "pairSums": {"periods": 200},
    "pairDiffs": {"periods": 3}}})";

BacktestRequest Request(MakerKind kind, const char* json, int periods = kPeriods)
{
    auto request = DefaultRequest(kind);
    request.settingsJson = json;
    request.periods = periods;
    return request;
}

void BM_BacktestThreeStar(benchmark::State& state)
{
    const auto request = Request(MakerKind::ThreeStar, kThreeStar);
    for (auto _ : state) {
        auto report = RunBacktest(request, History(), nullptr);
        if (!report.ok())
            state.SkipWithError(report.error().message.c_str());
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_BacktestThreeStar)->Unit(benchmark::kMillisecond)->UseRealTime();

// The three-star maker run for each period on its refilled settings.
void BM_ThreeStarMakerPerPeriod(benchmark::State& state)
{
    const auto settings = makers::ThreeStarSettingsFromJson(kThreeStar).value();
    const auto numbers = Numbers();
    for (auto _ : state) {
        for (int k = kPeriods - 1; k >= 0; --k) {
            auto s = settings;
            detail::ApplyRefill(s, detail::HistoryBehind{&numbers, static_cast<std::size_t>(k) + 1});
            benchmark::DoNotOptimize(makers::MakeThreeStar(s));
        }
    }
}
BENCHMARK(BM_ThreeStarMakerPerPeriod)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BacktestFiveStar(benchmark::State& state)
{
    Table();
    const auto request = Request(MakerKind::FiveStar, kFiveStar);
    for (auto _ : state) {
        auto report = RunBacktest(request, History(), &Table());
        if (!report.ok())
            state.SkipWithError(report.error().message.c_str());
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_BacktestFiveStar)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One period: the work done once.
void BM_BacktestFiveStarPreparation(benchmark::State& state)
{
    Table();
    const auto request = Request(MakerKind::FiveStar, kFiveStar, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(RunBacktest(request, History(), &Table()));
}
BENCHMARK(BM_BacktestFiveStarPreparation)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The five-star maker run for each of the 1000 periods on its refilled settings: the naive way.
void BM_FiveStarMakerPerPeriod(benchmark::State& state)
{
    const auto settings = makers::FiveStarSettingsFromJson(kFiveStar).value();
    const auto numbers = Numbers();
    const auto rowOf = detail::RowsByNumber(Table());
    for (auto _ : state) {
        for (int k = kPeriods - 1; k >= 0; --k) {
            auto s = settings;
            detail::ApplyRefill(s, detail::HistoryBehind{&numbers, static_cast<std::size_t>(k) + 1}, &Table(), rowOf);
            benchmark::DoNotOptimize(makers::MakeFiveStar(s, &Table()));
        }
    }
}
BENCHMARK(BM_FiveStarMakerPerPeriod)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// From setting the cancel flag until a 5000-period five-star run has returned.
void BM_CancelFiveStar(benchmark::State& state)
{
    Table();
    const auto request = Request(MakerKind::FiveStar, kFiveStar, kMostPeriods);
    double longest = 0;
    for (auto _ : state) {
        std::atomic<bool> cancel{false};
        std::atomic<bool> running{false};
        BacktestControl control;
        control.cancel = &cancel;
        control.progress = [&running](int, int) { running = true; };
        std::chrono::steady_clock::time_point returned;
        std::thread worker([&] {
            auto report = RunBacktest(request, History(), &Table(), control);
            returned = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(report);
        });
        // Cancel once periods are being tested, or during the preparation for the odd iteration.
        if (state.iterations() % 2 == 0) {
            while (!running)
                std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const auto asked = std::chrono::steady_clock::now();
        cancel = true;
        worker.join();
        const double delay = std::chrono::duration<double, std::milli>(returned - asked).count();
        longest = std::max(longest, delay);
        state.SetIterationTime(delay / 1000);
    }
    state.counters["longest_ms"] = longest;
}
BENCHMARK(BM_CancelFiveStar)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

// 105000 draws, newest first: 5000 tested periods with 99999 behind the oldest of them, the most an
// extraction reads.
const std::vector<HistoryDraw>& LongHistory()
{
    static const auto history = [] {
        std::vector<HistoryDraw> draws;
        std::mt19937 random(13);
        for (int i = 0; i < kMostPeriods + 100000; ++i) {
            char number[8];
            std::snprintf(number, sizeof number, "%05u", static_cast<unsigned>(random() % 100000));
            draws.push_back({std::to_string(400000000 - i), i % 50 == 7 ? "——" : number});
        }
        return draws;
    }();
    return history;
}

// Every number of the width, blank-separated: the largest typed base a settings file may hold.
std::string WholeSpace(int width)
{
    int space = 1;
    for (int i = 0; i < width; ++i)
        space *= 10;
    std::string text;
    for (int n = 0; n < space; ++n) {
        char entry[16];
        std::snprintf(entry, sizeof entry, "%0*d ", width, n);
        text += entry;
    }
    return text;
}

// The settings files that cost a back-test the most among those a file may hold: a typed base of
// the maker's whole space with filters on, and every extracted box reading 99999 periods.
struct LimitCase
{
    const char* name;
    MakerKind kind;
    std::string json;
};

const std::vector<LimitCase>& LimitCases()
{
    static const std::vector<LimitCase> cases = [] {
        const std::string refill = R"("periods": 99999)";
        return std::vector<LimitCase>{
            {"typed 2x", MakerKind::TwoStar,
             R"({"typed": ")" + WholeSpace(2) + R"(", "sums": [0, 1, 17, 18], "spans": [0], "recent": "",
                 "refill": {"recent": {"periods": 30, "positions": "45"}}})"},
            {"typed 3x", MakerKind::ThreeStar,
             R"({"typed": ")" + WholeSpace(3) + R"(", "sums": [0, 1, 26, 27], "spans": [0], "recent": "",
                 "refill": {"recent": {"periods": 30, "positions": "345"}}})"},
            {"typed 4x", MakerKind::FourStar,
             R"({"typed": ")" + WholeSpace(4) + R"(", "sums": [0, 1, 35, 36], "spans": [0], "recent": "",
                 "refill": {"recent": {"periods": 30, "positions": "2345"}}})"},
            {"typed 5x", MakerKind::FiveStar,
             R"({"typed": ")" + WholeSpace(5) + R"(", "sums": [0, 1, 44, 45], "spans": [0], "recent": "",
                 "refill": {"recent": {"periods": 30}}})"},
            {"refill 2x", MakerKind::TwoStar,
             R"({"recent": "", "refill": {"recent": {)" + refill + R"(, "positions": "45"}}})"},
            {"refill 3x", MakerKind::ThreeStar,
             R"({"recent": "", "refill": {"recent": {)" + refill + R"(, "positions": "345"}}})"},
            {"refill 4x", MakerKind::FourStar,
             R"({"recent": "", "roadText": "", "refill": {"recent": {)" + refill + R"(, "positions": "2345"},
                 "roadText": {)" +
                 refill + R"(, "positions": "2345"}}})"},
            {"refill 5x", MakerKind::FiveStar,
             R"({"repeat": 1, "refill": {"roadText": {)" + refill + R"(}, "size": {)" + refill + R"(},
                 "parity": {)" +
                 refill + R"(}, "edge": {)" + refill + R"(}, "recent": {)" + refill + R"(},
                 "pairSums": {)" +
                 refill + R"(}, "pairDiffs": {)" + refill + R"(}}})"},
        };
    }();
    return cases;
}

// A case of LimitCases() over the given number of periods (range 0: the case, range 1: periods).
void BM_BacktestAtTheLimits(benchmark::State& state)
{
    const auto& limitCase = LimitCases()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(limitCase.name);
    Table();
    LongHistory();
    auto request = DefaultRequest(limitCase.kind);
    request.settingsJson = limitCase.json;
    request.periods = static_cast<int>(state.range(1));
    for (auto _ : state) {
        auto report = RunBacktest(request, LongHistory(), &Table());
        if (!report.ok())
            state.SkipWithError(report.error().message.c_str());
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_BacktestAtTheLimits)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {100, kMostPeriods}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// From setting the cancel flag until a 5000-period run of the costliest cases has returned.
void BM_CancelAtTheLimits(benchmark::State& state)
{
    const auto& limitCase = LimitCases()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(limitCase.name);
    Table();
    LongHistory();
    auto request = DefaultRequest(limitCase.kind);
    request.settingsJson = limitCase.json;
    request.periods = kMostPeriods;
    double longest = 0;
    for (auto _ : state) {
        std::atomic<bool> cancel{false};
        std::atomic<bool> running{false};
        BacktestControl control;
        control.cancel = &cancel;
        control.progress = [&running](int, int) { running = true; };
        std::chrono::steady_clock::time_point returned;
        std::thread worker([&] {
            auto report = RunBacktest(request, LongHistory(), &Table(), control);
            returned = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(report);
        });
        while (!running)
            std::this_thread::yield();
        const auto asked = std::chrono::steady_clock::now();
        cancel = true;
        worker.join();
        const double delay = std::chrono::duration<double, std::milli>(returned - asked).count();
        longest = std::max(longest, delay);
        state.SetIterationTime(delay / 1000);
    }
    state.counters["longest_ms"] = longest;
}
BENCHMARK(BM_CancelAtTheLimits)
    ->DenseRange(0, 7)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

long PeakKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

// How far a 5000-period five-star run raises the peak memory above what the history and the table
// already take. Run it on its own (--benchmark_filter=Memory): memory freed by earlier benchmarks
// stays with the process and hides the growth.
void BM_FiveStarMemory(benchmark::State& state)
{
    Table();
    History();
    const auto request = Request(MakerKind::FiveStar, kFiveStar, kMostPeriods);
    double added = 0;
    for (auto _ : state) {
        std::ofstream("/proc/self/clear_refs") << "5"; // resets the peak to the current size
        const long before = PeakKilobytes();
        auto report = RunBacktest(request, History(), &Table());
        benchmark::DoNotOptimize(report);
        added = std::max(added, (PeakKilobytes() - before) / 1024.0);
    }
    state.counters["added_MB"] = added;
}
BENCHMARK(BM_FiveStarMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
