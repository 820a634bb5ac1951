// Loading and saving a maker's settings file: a saved five-star file, one whose typed base holds
// every five-digit number (the largest file a user makes), and a hostile file just under the size
// bound, which must be refused quickly.
#include "makers/MakerSettingsJson.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

using namespace qinglan::makers;

namespace {

std::string ReadFixture(const char* name)
{
    std::ifstream file(std::string(QINGLAN_BENCH_SETTINGS_DIR "/") + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void LoadSaveFiveStar(benchmark::State& state)
{
    const std::string text = ReadFixture("five-star.json");
    for (auto _ : state) {
        const auto settings = FiveStarSettingsFromJson(text);
        if (!settings)
            state.SkipWithError(settings.error().message.c_str());
        benchmark::DoNotOptimize(FiveStarSettingsToJson(*settings));
    }
}

void LoadSaveEveryFiveDigitNumber(benchmark::State& state)
{
    FiveStarSettings settings;
    std::string typed;
    for (int n = 0; n < 100000; ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "%05d ", n);
        typed += number;
    }
    settings.typed = typed;
    const std::string text = FiveStarSettingsToJson(settings);
    for (auto _ : state) {
        const auto loaded = FiveStarSettingsFromJson(text);
        if (!loaded)
            state.SkipWithError(loaded.error().message.c_str());
        benchmark::DoNotOptimize(FiveStarSettingsToJson(*loaded));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Many distinct keys in one object, all of them unknown: the reading must not grow quadratically.
void RefuseManyKeys(benchmark::State& state)
{
    std::string text = "{\"refill\": {";
    for (int n = 0; text.size() < kMaxSettingsFileBytes - 64; ++n)
        text += "\"k" + std::to_string(n) + "\": 0, ";
    text += "\"end\": 0}}";
    for (auto _ : state)
        benchmark::DoNotOptimize(TwoStarSettingsFromJson(text).ok());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

} // namespace

BENCHMARK(LoadSaveFiveStar)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadSaveEveryFiveDigitNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(RefuseManyKeys)->Unit(benchmark::kMillisecond);
