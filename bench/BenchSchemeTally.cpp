#include "schemes/SchemeTally.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>

namespace {

// The largest scheme there is: eight five-star plans whose proposals each expand to tens of
// thousands of bets, counted with every tolerance on.
std::string EightFiveStarPlans()
{
    const char* lines[] = {
        "甲（五星_五星_五星1胆_3期_1）[7]",         "乙（五星_五星_杀合尾_3期_1）[27]",
        "丙（五星_五星_五星2胆_3期_1）[1357]",      "丁（五星_五星_杀跨度_3期_1）[9]",
        "戊（五星_五星_五星1胆_3期_1）[3]",         "己（五星_五星_杀合尾_3期_1）[05]",
        "庚（五星_五星_杀二码组合_3期_1）[12,34]",  "辛（五星_五星_五星3胆_3期_1）[2468]",
    };
    std::string reply = "<html><body>";
    for (const char* line : lines)
        reply += std::string("\r\n") + line;
    return reply + "</body></html>";
}

void TallyEightFiveStarPlans(benchmark::State& state)
{
    const std::string reply = EightFiveStarPlans();
    std::size_t numbers = 0;
    for (auto _ : state) {
        const auto tally = qinglan::TallySchemeReply(reply, {0, 1, 2, 3, 4});
        if (tally.plansFound != 8 || !tally.notes.empty())
            std::abort();
        numbers = tally.result.size() / 6;
        benchmark::DoNotOptimize(tally);
    }
    state.counters["plans_found"] = 8;
    state.counters["result_numbers"] = static_cast<double>(numbers);
}

BENCHMARK(TallyEightFiveStarPlans)->Unit(benchmark::kMillisecond);

} // namespace
