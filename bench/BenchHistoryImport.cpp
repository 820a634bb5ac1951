// The history import: a file of 100 000 draw lines read, checked and stored in one transaction
// into an empty history, and into one that already holds every draw (all "already there").
#include "ConfigDb.h"
#include "EndlessInput.h"
#include "draws/HistoryImport.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Every period of the bench's lists has been drawn by then.
const qinglan::LocalTime kNow = qinglan::StartOf(*qinglan::ParseDate("2099-12-31"));

// The peak resident size of this process so far, in kB (VmHWM).
long PeakKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

// `lines` draws, 120 a day from 2019-01-01, newest first as players' files often are.
std::string DrawList(int lines)
{
    std::string text = "期号,开奖号码,和值\r\n";
    unsigned state = 7;
    for (int i = lines - 1; i >= 0; --i) {
        const int dayIndex = i / 120;
        // days from 2019-01-01 without a calendar: 28-day months are enough for a bench
        const int year = 2019 + dayIndex / (12 * 28);
        const int month = dayIndex / 28 % 12 + 1;
        const int day = dayIndex % 28 + 1;
        state = state * 1103515245U + 12345U;
        char line[64];
        std::snprintf(line, sizeof line, "%04d%02d%02d-%03d,%05u,%d\r\n", year, month, day, i % 120 + 1,
                      (state >> 8) % 100000U, 20);
        text += line;
    }
    return text;
}

void ImportHistory(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    const bool stored = state.range(1) != 0;
    const std::string text = DrawList(lines);
    const auto folder =
        std::filesystem::temp_directory_path() / ("qinglan-bench-import-" + std::to_string(::getpid()));
    const long peakBefore = PeakKb();
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::string path = (folder / "Config.db").string();
        if (stored) {
            qinglan::ConfigDb db(path);
            db.importDraws(qinglan::ReadHistoryFile(text, kNow)->draws,
                           qinglan::ConfigDb::ImportMode::KeepConflicts);
        }
        state.ResumeTiming();
        qinglan::ConfigDb db(path);
        const auto file = qinglan::ReadHistoryFile(text, kNow);
        const auto tally = db.importDraws(file->draws, qinglan::ConfigDb::ImportMode::KeepConflicts);
        if (file->draws.size() != static_cast<std::size_t>(lines) ||
            tally->added + tally->alreadyThere != static_cast<std::size_t>(lines))
            std::abort();
        benchmark::DoNotOptimize(db.storedRange());
    }
    std::filesystem::remove_all(folder);
    state.counters["file_mb"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    state.counters["peak_added_mb"] = static_cast<double>(PeakKb() - peakBefore) / 1024.0;
}
BENCHMARK(ImportHistory)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond)->Iterations(3);

// The largest file an import reads, 64 MB of draw lines (2.8 million), read and checked as the
// window's worker reads it: the bytes handed over, let go once the lines are read. Arg(1) puts a
// GB18030 header on it, so that the file is decoded. peak_growth_mb is what the reading adds at
// its peak beyond the file's bytes, which the caller held before. Measured: 61 MB, 2.8 million
// lines: +31 MB in UTF-8, +32 MB in GB18030 (1.3-1.4 s CPU); the reader before it held the file's
// bytes through the sorting, decoded a GB18030 file whole and kept 20 bytes a line: +63 MB and
// +156 MB.
void ReadLargestFile(benchmark::State& state)
{
    const bool gb18030 = state.range(0) != 0;
    std::string model = DrawList(2'800'000);
    if (gb18030)
        model.replace(0, model.find('\r'), "\xC6\xDA\xBA\xC5,\xBF\xAA\xBD\xB1\xBA\xC5\xC2\xEB,\xBA\xCD\xD6\xB5");
    model.resize(std::min(model.size(), qinglan::kMaxHistoryFileBytes));
    model.resize(model.rfind('\n') + 1);
    long peak = 0;
    std::size_t draws = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string text = model;
        state.ResumeTiming();
        peak = std::max(peak, PeakGrowthMb([&] {
                            const auto file = qinglan::ReadHistoryFile(std::move(text), kNow);
                            if (!file)
                                std::abort();
                            draws = file->draws.size();
                        }));
    }
    state.counters["file_mb"] = static_cast<double>(model.size()) / (1024.0 * 1024.0);
    state.counters["draws"] = static_cast<double>(draws);
    state.counters["peak_growth_mb"] = static_cast<double>(peak);
}
BENCHMARK(ReadLargestFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
