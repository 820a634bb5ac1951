/*
 * Times qinglan::Intersect on kIntersectionSets pasted lists of 10000 random four-digit numbers,
 * once with tolerances 0 to 2 and once with every tolerance from 0 to 14. The settings are built
 * once, before the timed loop. A result that is not ok aborts the whole run, and result_chars is
 * the size of the last result.
 */
#include "makers/Intersection.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <random>

namespace {

// 15 sets of 10000 random four-digit numbers (repeats allowed), as pasted lists.
qinglan::IntersectionSettings FifteenSets(std::vector<int> tolerances)
{
    // A fixed seed, so every run pastes the same lists and the timings compare.
    std::mt19937 random(13);
    std::uniform_int_distribution<int> number(0, 9999);
    qinglan::IntersectionSettings settings;
    for (int set = 0; set < qinglan::kIntersectionSets; ++set) {
        std::string text;
        for (int i = 0; i < 10000; ++i) {
            char bet[8];
            // Only the first number has no leading space, so each list is space-separated with no
            // leading or trailing separator, as in "0042 1337".
            std::snprintf(bet, sizeof bet, i == 0 ? "%04d" : " %04d", number(random));
            text += bet;
        }
        settings.sets.push_back(std::move(text));
    }
    settings.tolerances = std::move(tolerances);
    return settings;
}

void Intersect(benchmark::State& state, std::vector<int> tolerances)
{
    const auto settings = FifteenSets(std::move(tolerances));
    std::size_t chars = 0;
    for (auto _ : state) {
        auto result = qinglan::Intersect(settings);
        if (!result.ok())
            std::abort();
        // Only the last iteration's size is kept, since every iteration gives the same result for
        // the same settings.
        chars = result.value().size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["result_chars"] = static_cast<double>(chars);
}

BENCHMARK_CAPTURE(Intersect, FifteenSetsTolerance0to2, std::vector<int>{0, 1, 2})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Intersect, FifteenSetsAllTolerances,
                  std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})
    ->Unit(benchmark::kMillisecond);

} // namespace
