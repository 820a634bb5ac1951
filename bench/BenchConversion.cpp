#include "plans/PlanConversion.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

// The slowest kinds: the five-star ones test all 100000 candidates and keep most of them, the
// four-star multiple writes 6561 bets.
void Convert(benchmark::State& state, const char* playName, const char* numberText)
{
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto bets = qinglan::ConvertPlanToBets(playName, numberText);
        if (!bets.ok())
            std::abort();
        bytes = bets.value().size();
        benchmark::DoNotOptimize(bets);
    }
    state.counters["result_chars"] = static_cast<double>(bytes);
}

BENCHMARK_CAPTURE(Convert, FiveStarOneBanker, "五星_五星_五星1胆_3期_1", "7")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Convert, FiveStarFourBankers, "五星_五星_五星4胆_3期_1", "1357")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Convert, FiveStarKillSumTail, "五星_五星_杀合尾_3期_1", "27")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Convert, FourStarMultipleNine, "四星_后四_复式9码_3期_1", "123456789")
    ->Unit(benchmark::kMillisecond);

} // namespace
