/*
 * Times BuildStatisticsRows on 1000 seeded random five-digit draws, with positions 3, 4 and 5 and
 * a 30-row omission window, once for each omission source; only the building of the rows is timed.
 */
#include "draws/DrawStatistics.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {

// 1000 rows, omissions over 30 rows, for both omission sources.
void Statistics(benchmark::State& state, qinglan::OmissionSource source)
{
    // A fixed seed, so every run and both sources time the same draws.
    std::mt19937 random(4);
    std::uniform_int_distribution<int> number(0, 99999);
    std::vector<qinglan::HistoryDraw> draws;
    for (int i = 0; i < 1000; ++i) {
        char drawn[8];
        // Zero-padded to five digits, e.g. 42 gives "00042"; five characters and the terminator
        // fit in the 8-byte buffer.
        std::snprintf(drawn, sizeof drawn, "%05d", number(random));
        // The periods cycle every 20 rows: i = 0 gives "161201100" and i = 25 gives "161201105",
        // so each of the 20 period texts appears 50 times.
        draws.push_back({"161201" + std::to_string(100 + i % 20), drawn});
    }
    qinglan::StatisticsSettings settings;
    settings.positions = qinglan::PositionSet::parse("345").value();
    settings.omissionWindow = 30;
    settings.source = source;
    // The draws and settings are made once before the loop, so the timing covers only
    // BuildStatisticsRows.
    for (auto _ : state) {
        auto rows = qinglan::BuildStatisticsRows(draws, settings);
        benchmark::DoNotOptimize(rows);
    }
}

BENCHMARK_CAPTURE(Statistics, DrawNumber, qinglan::OmissionSource::DrawNumber)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Statistics, SubNumber, qinglan::OmissionSource::SubNumber)->Unit(benchmark::kMillisecond);

} // namespace
