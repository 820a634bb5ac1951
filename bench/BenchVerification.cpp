/*
 * Times VerifyBets on 100 000 random five-digit bets, joined by spaces into one text, against 10
 * 000 random draws at all five positions. Bets and draws come from one seeded generator and are
 * built before the loop; a failed report aborts the run, and the length of the last report's text
 * is recorded as a counter.
 */
#include "makers/Verification.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <random>

namespace {

// 10000 draws checked, at all five positions, against 100000 random five-digit bets.
void Verify(benchmark::State& state)
{
    std::mt19937 random(9);
    std::uniform_int_distribution<int> number(0, 99999);
    std::string bets;
    for (int i = 0; i < 100000; ++i) {
        char bet[8];
        // Only the first bet has no leading space, so the text reads "01234 56789 ...".
        std::snprintf(bet, sizeof bet, i == 0 ? "%05d" : " %05d", number(random));
        bets += bet;
    }
    std::vector<qinglan::HistoryDraw> draws;
    for (int i = 0; i < 10000; ++i) {
        char period[12];
        char drawn[8];
        // i = 121 gives month 1, day 2, serial 2, i.e. "160102002"; the serial counts 1 to 120
        // within each day.
        std::snprintf(period, sizeof period, "16%02d%02d%03d", 1 + i / 3600 % 12, 1 + i / 120 % 28, 1 + i % 120);
        std::snprintf(drawn, sizeof drawn, "%05d", number(random));
        draws.push_back({period, drawn});
    }
    const auto positions = qinglan::PositionSet::parse("12345").value();
    std::size_t chars = 0;
    for (auto _ : state) {
        auto report = qinglan::VerifyBets(positions, bets, draws);
        // Aborting rather than timing a failure, so a broken verification cannot pass as a fast
        // one.
        if (!report.ok())
            std::abort();
        chars = report->text().size();
        benchmark::DoNotOptimize(report);
    }
    state.counters["report_chars"] = static_cast<double>(chars);
}

BENCHMARK(Verify)->Unit(benchmark::kMillisecond);

} // namespace
