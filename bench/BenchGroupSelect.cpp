/*
 * Times the group-select maker with every filter set, and the statistics grid over 500 random
 * draws.
 */
#include "makers/GroupSelectMaker.h"
#include "makers/GroupSelectStatistics.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {

using namespace qinglan;
using namespace qinglan::makers;

// "开始做号" with every filter on, each with work to do.
void GroupSelectEveryFilter(benchmark::State& state)
{
    GroupSelectSettings s;
    s.digits = "012345678";
    s.banker.digits = "37";
    s.banker.counts = {0, 1};
    s.banker.groups = "0369 124578  56789";
    s.banker.groupCounts = {1, 2};
    s.sums = {1, 2, 25, 26};
    s.spans = {0, 9};
    s.combos = "12 34  56 77";
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeGroupSelect(s));
}
BENCHMARK(GroupSelectEveryFilter)->Unit(benchmark::kMicrosecond);

// The grid's rows for the longest period choice and the widest omission window.
void GroupSelectGrid(benchmark::State& state)
{
    // A fixed seed; the 500 five-digit draws get consecutive period numbers starting at 261213000.
    std::mt19937 random(5);
    std::vector<HistoryDraw> draws;
    for (int i = 0; i < 500; ++i) {
        std::string number;
        for (int d = 0; d < 5; ++d)
            number += static_cast<char>('0' + random() % 10);
        draws.push_back({std::to_string(261213000 + i), number});
    }
    const auto positions = PositionSet::parse("345").value();
    for (auto _ : state)
        benchmark::DoNotOptimize(GroupSelectStatistics(draws, positions, 30, OmissionSource::SubNumber));
}
BENCHMARK(GroupSelectGrid)->Unit(benchmark::kMicrosecond);

} // namespace
