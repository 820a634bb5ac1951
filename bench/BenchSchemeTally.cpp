#include "schemes/SchemeTally.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>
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
        if (!tally || tally->plansFound != 8 || !tally->notes.empty())
            std::abort();
        numbers = tally->result.size() / 6;
        benchmark::DoNotOptimize(tally);
    }
    state.counters["plans_found"] = 8;
    state.counters["result_numbers"] = static_cast<double>(numbers);
}

BENCHMARK(TallyEightFiveStarPlans)->Unit(benchmark::kMillisecond);

// Peak resident memory so far, in kilobytes.
long PeakKb()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    long kb = 0;
    while (status >> word) {
        if (word == "VmHWM:")
            status >> kb;
    }
    return kb;
}

// A hostile reply far under the size cap: thousands of five-star plan lines, each of which would
// expand to 40951 bets. Refused after one pass over the text; the counter shows the peak memory
// of the whole run (the eight-plan tally above included), which the reply must not raise.
void RefuseThousandsOfFiveStarPlans(benchmark::State& state)
{
    std::string reply = "<html><body>";
    for (int i = 0; i < state.range(0); ++i)
        reply += "\r\n计划" + std::to_string(i) + "（五星_五星_五星1胆_3期_1）第161201034期 [7]";
    reply += "</body></html>";
    for (auto _ : state) {
        const auto tally = qinglan::TallySchemeReply(reply, {0, 1});
        if (tally)
            std::abort();
        benchmark::DoNotOptimize(tally);
    }
    state.counters["reply_kb"] = static_cast<double>(reply.size()) / 1024;
    state.counters["peak_rss_mb"] = static_cast<double>(PeakKb()) / 1024;
}

BENCHMARK(RefuseThousandsOfFiveStarPlans)->Arg(5000)->Arg(14000)->Unit(benchmark::kMillisecond);

} // namespace
