// Walks over a stored history of 1 million and 4 million draws. The trend chart: the walk the
// window's worker and `qinglan-tool trend` make (one pass of the store's cursor, only the rows
// shown kept), beside the whole history read into memory first as they once did. The export
// (导出奖号, `qinglan-tool export-history`): written as the cursor hands the draws over, beside the
// whole text made first. And both tools run as processes, their peak resident size measured
// (Arg(1): a history of one draw, the tool's resting size). The data folders are made once and
// kept in the temporary folder (qinglan-bench-trend-<draws>) for later runs.
//
// Measured on the 2-core build machine, under load (CPU time; peak growth of the resident size):
//   trend, 30 rows:   walk 1 M 0.27 s / +1 MB, 4 M 1.4 s / +1 MB;
//                     whole history first 1 M 1.5 s / +210 MB, 4 M 6.2 s / +692 MB.
//   export:           walk 1 M 0.38 s / +2 MB, 4 M 1.3 s / +1 MB;
//                     whole text first 1 M 0.95 s / +93 MB, 4 M 3.6 s / +316 MB.
//   qinglan-tool trend --periods 30: 11.6 MB resting, 12.9 MB at 1 M, 12.6 MB at 4 M;
//   qinglan-tool export-history:     11.7 MB resting, 12.9 MB at 1 M, 12.9 MB at 4 M.
#include "ConfigDb.h"
#include "EndlessInput.h"
#include "draws/HistoryImport.h"
#include "draws/TrendChart.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A data folder whose Config.db holds `draws` made-up draws, 120 a day, written in one pass
// without holding them.
std::string DataFolder(long draws)
{
    const fs::path folder = fs::temp_directory_path() / ("qinglan-bench-trend-" + std::to_string(draws));
    const fs::path database = folder / "Config.db";
    if (fs::exists(folder / "complete"))
        return folder.string();
    fs::remove_all(folder);
    fs::create_directories(folder);
    {
        qinglan::ConfigDb db(database.string());
        qinglan::SqliteTransaction transaction(db.db());
        auto insert = db.db().prepare("INSERT INTO 奖号 (日期, 期号, 开奖号, 期数) VALUES (?, ?, ?, ?)");
        using namespace std::chrono;
        unsigned state = 1;
        for (long i = 0; i < draws; ++i) {
            const year_month_day day{sys_days{1990y / January / 1} + days{i / 120}};
            const int serial = static_cast<int>(i % 120) + 1;
            state = state * 1103515245U + 12345U;
            char date[16], period[24], number[8];
            std::snprintf(date, sizeof date, "%04d-%02u-%02u", int(day.year()), unsigned(day.month()),
                          unsigned(day.day()));
            std::snprintf(period, sizeof period, "%02d%02u%02u%03d", int(day.year()) % 100, unsigned(day.month()),
                          unsigned(day.day()), serial);
            std::snprintf(number, sizeof number, "%05u", (state >> 8) % 100000U);
            insert.bind(1, date).bind(2, period).bind(3, number).bind(4, serial).run();
            insert.reset();
        }
        transaction.commit();
    }
    std::FILE* done = std::fopen((folder / "complete").c_str(), "w");
    if (done)
        std::fclose(done);
    return folder.string();
}

// The walk: the chart of the newest 30 draws, every stored draw counted, only 30 kept.
void BM_TrendWalk(benchmark::State& state)
{
    const std::string database = DataFolder(state.range(0)) + "/Config.db";
    long peak = 0;
    for (auto _ : state) {
        peak = std::max(peak, PeakGrowthMb([&] {
                            qinglan::ConfigDb db(database, qinglan::ConfigDb::ReadOnly{});
                            auto cursor = db.drawsOldestFirst();
                            auto built = qinglan::BuildTrendTables(cursor, 30, {qinglan::TrendKind::Digit});
                            benchmark::DoNotOptimize(built);
                        }));
    }
    state.counters["peak_growth_mb"] = double(peak);
}
BENCHMARK(BM_TrendWalk)->Arg(1'000'000)->Arg(4'000'000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same chart from the whole history read into memory first, newest first.
void BM_TrendWholeHistory(benchmark::State& state)
{
    const std::string database = DataFolder(state.range(0)) + "/Config.db";
    long peak = 0;
    for (auto _ : state) {
        peak = std::max(peak, PeakGrowthMb([&] {
                            qinglan::ConfigDb db(database, qinglan::ConfigDb::ReadOnly{});
                            const auto history =
                                qinglan::HistoryDrawsOf(db.recentDraws(std::numeric_limits<int>::max()));
                            auto table = qinglan::BuildTrendTable(history, 30, qinglan::TrendKind::Digit);
                            benchmark::DoNotOptimize(table);
                        }));
    }
    state.counters["peak_growth_mb"] = double(peak);
}
BENCHMARK(BM_TrendWholeHistory)->Arg(1'000'000)->Arg(4'000'000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The export written as the draws come, into a file thrown away.
void BM_ExportWalk(benchmark::State& state)
{
    const std::string database = DataFolder(state.range(0)) + "/Config.db";
    long peak = 0;
    for (auto _ : state) {
        peak = std::max(peak, PeakGrowthMb([&] {
                            qinglan::ConfigDb db(database, qinglan::ConfigDb::ReadOnly{});
                            auto cursor = db.drawsBetweenCursor("", "");
                            std::FILE* out = std::fopen("/dev/null", "w");
                            const auto lines = qinglan::WriteHistoryExport(cursor, [out](std::string_view piece) {
                                return std::fwrite(piece.data(), 1, piece.size(), out) == piece.size();
                            });
                            std::fclose(out);
                            benchmark::DoNotOptimize(lines);
                        }));
    }
    state.counters["peak_growth_mb"] = double(peak);
}
BENCHMARK(BM_ExportWalk)->Arg(1'000'000)->Arg(4'000'000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The export's whole text made from every row read first.
void BM_ExportWholeHistory(benchmark::State& state)
{
    const std::string database = DataFolder(state.range(0)) + "/Config.db";
    long peak = 0;
    for (auto _ : state) {
        peak = std::max(peak, PeakGrowthMb([&] {
                            qinglan::ConfigDb db(database, qinglan::ConfigDb::ReadOnly{});
                            auto text = qinglan::HistoryExportText(db.drawsBetween("", ""));
                            benchmark::DoNotOptimize(text);
                        }));
    }
    state.counters["peak_growth_mb"] = double(peak);
}
BENCHMARK(BM_ExportWholeHistory)->Arg(1'000'000)->Arg(4'000'000)->Unit(benchmark::kMillisecond)->Iterations(2);

// A tool command as a process, output thrown away, and its peak resident size.
void RunTool(benchmark::State& state, const std::vector<std::string>& command)
{
    const std::string folder = DataFolder(state.range(0));
    std::vector<std::string> words = command;
    words.insert(words.begin(), QINGLAN_BENCH_TOOL);
    words.push_back("--data-dir");
    words.push_back(folder);
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    long peakKb = 0;
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            if (!std::freopen("/dev/null", "w", stdout))
                _exit(126);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("qinglan-tool failed");
        peakKb = std::max(peakKb, usage.ru_maxrss);
    }
    state.counters["max_rss_mb"] = double(peakKb) / 1024.0;
}

// `qinglan-tool trend --periods 30`.
void BM_ToolTrend(benchmark::State& state)
{
    RunTool(state, {"trend", "--periods", "30"});
}
BENCHMARK(BM_ToolTrend)->Arg(1)->Arg(1'000'000)->Arg(4'000'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// `qinglan-tool export-history`.
void BM_ToolExport(benchmark::State& state)
{
    RunTool(state, {"export-history"});
}
BENCHMARK(BM_ToolExport)->Arg(1)->Arg(1'000'000)->Arg(4'000'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

BENCHMARK_MAIN();
