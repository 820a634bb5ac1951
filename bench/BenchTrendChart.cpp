/*
 * Times the trend table over one shared 100 000-draw history for each of the four trend kinds,
 * then the text of one position of a Digit table as CSV and for reading. The history is built once
 * and reused by every benchmark, so no iteration pays for it.
 */
#include "draws/TrendChart.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>

namespace {

// A 100 000-draw history, newest first, one draw in a thousand without a result.
const std::vector<qinglan::HistoryDraw>& History()
{
    // A function-local static set up by a lambda: built on the first call only, and every later
    // call returns the same vector.
    static const std::vector<qinglan::HistoryDraw> draws = [] {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> number(0, 99999);
        std::vector<qinglan::HistoryDraw> made;
        made.reserve(100000);
        for (int i = 0; i < 100000; ++i) {
            char drawn[8];
            std::snprintf(drawn, sizeof drawn, "%05d", number(random));
            char period[16];
            // The first six digits step once every 120 draws and the last three count 001 to 120,
            // e.g. i = 250 gives "161203011".
            std::snprintf(period, sizeof period, "%06d%03d", 161201 + i / 120, i % 120 + 1);
            // Draws with i ending in 999 get this text in place of a number, so 100 of the 100 000
            // have no result.
            made.push_back({period, i % 1000 == 999 ? "——" : drawn});
        }
        return made;
    }();
    return draws;
}

// The chart of the newest 5000 rows, all five positions.
void Chart(benchmark::State& state, qinglan::TrendKind kind)
{
    const auto& history = History();
    for (auto _ : state) {
        auto table = qinglan::BuildTrendTable(history, qinglan::kMostTrendRows, kind);
        benchmark::DoNotOptimize(table);
    }
}

BENCHMARK_CAPTURE(Chart, Digit, qinglan::TrendKind::Digit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Chart, BigSmall, qinglan::TrendKind::BigSmall)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Chart, OddEven, qinglan::TrendKind::OddEven)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Chart, Road, qinglan::TrendKind::Road)->Unit(benchmark::kMillisecond);

// The tool's text of one position of that chart.
void Text(benchmark::State& state, bool csv)
{
    // The table is built before the loop, so only TrendText is timed.
    const auto table =
        qinglan::BuildTrendTable(History(), qinglan::kMostTrendRows, qinglan::TrendKind::Digit);
    for (auto _ : state) {
        // Position index 2 of the table, with the csv flag picking between the two benchmarks.
        auto text = qinglan::TrendText(table, 2, csv);
        benchmark::DoNotOptimize(text);
    }
}

BENCHMARK_CAPTURE(Text, Csv, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Text, ForReading, false)->Unit(benchmark::kMillisecond);

} // namespace
