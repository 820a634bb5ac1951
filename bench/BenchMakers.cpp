/*
 * Times the three-star and four-star makers. The three-star maker runs with every filter kind on,
 * both without a typed base and with a typed base of all 1000 numbers, separated by commas or by
 * line breaks. The four-star maker runs with default settings and with every filter kind on.
 * Settings are built outside the timed loop. An outcome that is not ok aborts the run, and
 * result_chars reports the length of the last result text.
 */
#include "makers/FourStarMaker.h"
#include "makers/ThreeStarMaker.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <random>

namespace {

using namespace qinglan::makers;

// Every filter kind of the three-star window on, chosen so that each still has work to do.
ThreeStarSettings EveryFilter()
{
    ThreeStarSettings s;
    s.banker.digits = "3";
    s.banker.counts = {0, 1, 2};
    s.banker.countMode = CountMode::Repeated;
    s.banker.groups = "0369 124578 56789";
    s.banker.groupCounts = {1, 2, 3};
    s.combos = "37 19 28";
    s.sums = {0, 1, 2, 25, 26, 27};
    s.roads = {"000", "111", "222"};
    s.spans = {0, 9};
    s.size = {"大大大", "小小小"};
    s.parity = {"奇奇奇"};
    s.edge = {"中中中"};
    s.compound = "12*34*56 7*8*90";
    s.broken = "012*345*6789 01*23*45";
    s.shapes = {"上阶梯", "下阶梯", "凸形号", "两连号", "三连号"};
    // A fixed seed gives the same 500 recent candidates on every run. They are joined by single
    // spaces, and the `i < 499` test leaves no trailing space.
    std::mt19937 random(11);
    for (int i = 0; i < 500; ++i)
        s.recent += CandidateText(static_cast<int>(random() % 1000), 3) + (i < 499 ? " " : "");
    return s;
}

// The typed base: all 1000 numbers in a shuffled order, separated as given.
std::string TypedBase(const char* separator)
{
    // The shuffle uses its own fixed seed, so the base is the same on every run but not in
    // ascending order. That keeps the maker from meeting its candidates already sorted.
    std::vector<int> numbers(1000);
    for (int i = 0; i < 1000; ++i)
        numbers[static_cast<std::size_t>(i)] = i;
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(5));
    std::string base;
    // The separator follows every number, including the last, so the base ends with one.
    for (const int n : numbers)
        base += CandidateText(n, 3) + separator;
    return base;
}

// The settings arrive by value, and each iteration calls the maker on the same settings, so the
// iterations repeat identical work.
void Make(benchmark::State& state, ThreeStarSettings settings)
{
    std::size_t kept = 0;
    for (auto _ : state) {
        auto outcome = MakeThreeStar(settings);
        if (!outcome.ok())
            std::abort();
        kept = outcome.value().result.size();
        benchmark::DoNotOptimize(outcome);
    }
    state.counters["result_chars"] = static_cast<double>(kept);
}

void TypedBaseEveryFilter(benchmark::State& state)
{
    auto settings = EveryFilter();
    settings.typed = TypedBase(",");
    Make(state, settings);
}

void DigitRowsEveryFilter(benchmark::State& state)
{
    // Here the typed base is left empty, unlike the other two three-star runs.
    Make(state, EveryFilter());
}

// A base with line breaks is edited as text, number by number.
void TypedLinesEveryFilter(benchmark::State& state)
{
    auto settings = EveryFilter();
    settings.typed = TypedBase("\n");
    Make(state, settings);
}

BENCHMARK(TypedBaseEveryFilter)->Unit(benchmark::kMicrosecond);
BENCHMARK(DigitRowsEveryFilter)->Unit(benchmark::kMicrosecond);
BENCHMARK(TypedLinesEveryFilter)->Unit(benchmark::kMicrosecond);

// The four-star maker: all 10000 candidates, with no filter and with every filter kind on.
FourStarSettings FourStarEveryFilter()
{
    FourStarSettings s;
    s.banker.digits = "3";
    s.banker.counts = {0, 1, 2};
    s.banker.countMode = CountMode::Repeated;
    s.banker.groups = "0369 124578 56789";
    s.banker.groupCounts = {1, 2, 3};
    s.combos = "123 456 789 037";
    s.sums = {0, 1, 2, 34, 35, 36};
    s.spans = {0, 9};
    s.size = {"大大大大", "小小小小"};
    s.parity = {"奇奇奇奇"};
    s.edge = {"中中中中"};
    s.roadText = "0120 2211 1021 0000 1111";
    // A fixed seed, separate from the three-star one, gives 500 four-digit recent candidates,
    // joined as in the three-star settings.
    std::mt19937 random(13);
    for (int i = 0; i < 500; ++i)
        s.recent += CandidateText(static_cast<int>(random() % 10000), 4) + (i < 499 ? " " : "");
    return s;
}

void MakeFour(benchmark::State& state, const FourStarSettings& settings)
{
    std::size_t kept = 0;
    for (auto _ : state) {
        auto outcome = MakeFourStar(settings);
        if (!outcome.ok())
            std::abort();
        kept = outcome.value().result.size();
        benchmark::DoNotOptimize(outcome);
    }
    state.counters["result_chars"] = static_cast<double>(kept);
}

void FourStarNoFilter(benchmark::State& state)
{
    // Default-constructed settings leave every filter field at its default.
    MakeFour(state, FourStarSettings{});
}

void FourStarEveryFilterRows(benchmark::State& state)
{
    MakeFour(state, FourStarEveryFilter());
}

BENCHMARK(FourStarNoFilter)->Unit(benchmark::kMicrosecond);
BENCHMARK(FourStarEveryFilterRows)->Unit(benchmark::kMicrosecond);

} // namespace
