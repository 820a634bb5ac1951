/*
 * Times the five-star maker both directly and through its window: MakeFiveStar with no filter and
 * with every filter on, the result panel showing a 100000-number result, and a click on the
 * generate button until generation ends. Table reads the table once from data.db under the bench
 * data directory and keeps it in a function-level static. The window benchmarks run on fake
 * services over a temporary directory, and main selects the offscreen platform unless one is
 * already set.
 */
#include "FiveStarDb.h"
#include "makers/FiveStarMaker.h"
#include "makers/FiveStarMakerWindow.h"
#include "shell/AppServices.h"
#include "shell/Clock.h"
#include "shell/MessageSink.h"
#include "shell/SecretStore.h"
#include "shell/Settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <random>

namespace {

using namespace qinglan;
using namespace qinglan::makers;

const makers::FiveStarTable& Table()
{
    // Read on the first call only; later calls reuse it, so the database read is never timed after
    // that first call.
    static const auto table = FiveStarDb(QINGLAN_BENCH_DATA_DIR "/data.db").table();
    return table;
}

// Every filter kind of the five-star window on, with a recent-numbers box of 5000 draws.
FiveStarSettings EveryFilter()
{
    FiveStarSettings s;
    // Only the first row is narrowed; the other rows keep their defaults.
    s.rows[0] = "012345678";
    s.banker.digits = "3";
    s.banker.counts = {0, 1, 2};
    s.banker.countMode = CountMode::Repeated;
    s.banker.groups = "0369 124578 56789";
    s.banker.groupCounts = {1, 2, 3};
    s.combos = "379 128 456";
    s.sums = {0, 1, 2, 3, 42, 43, 44, 45};
    s.spans = {0, 1};
    s.roadText = "00000 11111 22222 01201";
    s.size = "大大大大大 小小小小小";
    s.parity = "奇奇奇奇奇";
    s.edge = "中中中中中";
    s.fiveShapes = {"上山", "下山", "五连"};
    s.groupKinds = {"豹子", "组5"};
    s.repeat = 3;
    s.latestDraw = "12345";
    s.pairSums = "3,4,5,6,7,8,9 0,1,2";
    s.pairDiffs = "0 1,2,3,4";
    std::mt19937 random(5);
    // 5000 random numbers of width 5, separated by blanks, with no blank after the last one (i <
    // 4999).
    for (int i = 0; i < 5000; ++i)
        s.recent += CandidateText(static_cast<int>(random() % 100000), 5) + (i < 4999 ? " " : "");
    return s;
}

void BM_FiveStarNoFilter(benchmark::State& state)
{
    const auto& table = Table();
    // Default settings, with no filter on.
    const FiveStarSettings settings;
    for (auto _ : state) {
        auto outcome = MakeFiveStar(settings, &table);
        benchmark::DoNotOptimize(outcome);
    }
}
BENCHMARK(BM_FiveStarNoFilter)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FiveStarEveryFilter(benchmark::State& state)
{
    const auto& table = Table();
    const FiveStarSettings settings = EveryFilter();
    for (auto _ : state) {
        auto outcome = MakeFiveStar(settings, &table);
        benchmark::DoNotOptimize(outcome);
    }
}
BENCHMARK(BM_FiveStarEveryFilter)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the window adds for a 100000-number result: setting the result text and its count.
void BM_FiveStarShowResult(benchmark::State& state)
{
    QTemporaryDir dir;
    app::Settings settings(dir.filePath(QStringLiteral("settings.ini")));
    app::RecordingMessageSink messages;
    app::FakeClock clock(QDateTime::currentDateTime());
    app::MemorySecretStore secrets;
    app::AppServices services(settings, messages, clock, secrets);
    services.dataDir = QStringLiteral(QINGLAN_BENCH_DATA_DIR);
    app::FiveStarMakerWindow window(services);
    window.show();
    // Made once before the loop, so only the panel's work is timed.
    const std::string result = MakeFiveStar(FiveStarSettings{}, &Table()).value().result;
    for (auto _ : state) {
        window.resultPanel()->showResult(result, std::string());
        QApplication::processEvents();
        // Clearing runs with timing paused, so each timed showResult starts from an empty panel
        // without its own cost being counted.
        state.PauseTiming();
        window.resultPanel()->showResult(std::string(), std::string());
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FiveStarShowResult)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the click on "开始做号" until the 100000 numbers and their count are shown.
void BM_FiveStarWindowGenerate(benchmark::State& state)
{
    QTemporaryDir dir;
    app::Settings settings(dir.filePath(QStringLiteral("settings.ini")));
    app::RecordingMessageSink messages;
    app::FakeClock clock(QDateTime::currentDateTime());
    app::MemorySecretStore secrets;
    app::AppServices services(settings, messages, clock, secrets);
    services.dataDir = QStringLiteral(QINGLAN_BENCH_DATA_DIR);
    app::FiveStarMakerWindow window(services);
    window.show();
    auto* button = window.findChild<QAbstractButton*>(QStringLiteral("generateButton"));
    auto* count = window.findChild<QLabel*>(QStringLiteral("resultCount"));
    // Loads the shared table before the loop, so the first timed click does not include the
    // database read.
    app::SharedFiveStarTable(QStringLiteral(QINGLAN_BENCH_DATA_DIR "/data.db")); // read once per run
    for (auto _ : state) {
        button->click();
        // Processes events for at most 1 ms at a time until generation ends, then once more so the
        // count label is updated.
        while (window.generating())
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        QApplication::processEvents();
        // Anything but the full count marks the run as failed rather than timing a wrong result.
        if (count->text() != QStringLiteral("共 100000 注"))
            state.SkipWithError("unexpected count");
    }
}
BENCHMARK(BM_FiveStarWindowGenerate)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The last argument 0 keeps any platform that is already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
