#include "plans/PlanConversion.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <string>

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

// A multiple of 8 MB, a hostile plan page's worth: refused once its characters are counted,
// before anything is built.
void RefuseHugeMultiple(benchmark::State& state)
{
    const std::string text(8 * 1024 * 1024, '3');
    for (auto _ : state) {
        auto bets = qinglan::ConvertPlanToBets("四星_后四_复式9码_3期_1", text);
        if (bets.ok())
            std::abort();
        benchmark::DoNotOptimize(bets);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(RefuseHugeMultiple)->Unit(benchmark::kMillisecond);

// The largest multiple accepted: 1000 characters in each of two places, a million bets.
void MultipleAtTheLimit(benchmark::State& state)
{
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += static_cast<char>('0' + i % 10);
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto bets = qinglan::ConvertPlanToBets("二星_后二_复式6码_3期_1", text);
        if (!bets.ok())
            std::abort();
        bytes = bets.value().size();
        benchmark::DoNotOptimize(bets);
    }
    state.counters["result_chars"] = static_cast<double>(bytes);
}
BENCHMARK(MultipleAtTheLimit)->Unit(benchmark::kMillisecond);

} // namespace
