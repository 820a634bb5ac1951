#include "EndlessInput.h"
#include "EventLoopPause.h"
#include "HistoryFixture.h"
#include "draws/TrendChartModel.h"
#include "draws/TrendChartView.h"
#include "draws/TrendChartWindow.h"
#include "shell/AppServices.h"
#include "shell/Clock.h"
#include "shell/MessageSink.h"
#include "shell/SecretStore.h"
#include "shell/Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

namespace {

using namespace qinglan;

constexpr int kHistoryDraws = 100000;

// A data folder with a 100 000-draw history, made once per run.
struct Program
{
    Program()
    {
        settings = std::make_unique<app::Settings>(dir.filePath(QStringLiteral("settings.ini")));
        services = std::make_unique<app::AppServices>(*settings, messages, clock, secrets);
        services->dataDir = dir.path();
        services->configDb =
            std::make_unique<ConfigDb>(dir.filePath(QStringLiteral("Config.db")).toStdString());
        StoreHistory(*services->configDb, MakeHistory(kHistoryDraws));
    }
    QTemporaryDir dir;
    std::unique_ptr<app::Settings> settings;
    app::RecordingMessageSink messages;
    app::FakeClock clock{QDateTime::currentDateTime()};
    app::MemorySecretStore secrets;
    std::unique_ptr<app::AppServices> services;
};

Program& TheProgram()
{
    static Program program;
    return program;
}

// Opens the window as the main window's button does, and waits until its chart is in and painted.
void OpenAndWait(QPushButton& button, QPointer<app::TrendChartWindow>& window, int rows)
{
    button.click();
    while (!window || window->model().drawRows() != rows || window->isBusy())
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    window->chart()->viewport()->repaint();
    QApplication::processEvents();
}

// From the click on "走势图" until 1000 rows over the 100 000-draw history are painted.
void BM_TrendWindowOpen1000(benchmark::State& state)
{
    Program& program = TheProgram();
    program.settings->set(app::SettingKeys::TrendRows, 1000);
    QPointer<app::TrendChartWindow> window;
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        window = new app::TrendChartWindow(*program.services);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    });
    for (auto _ : state) {
        OpenAndWait(button, window, 1000);
        state.PauseTiming();
        window->close();
        while (window)
            QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TrendWindowOpen1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Another period count on the open window: building 5000 rows again from the draws kept.
void BM_TrendWindowRebuild5000(benchmark::State& state)
{
    Program& program = TheProgram();
    program.settings->set(app::SettingKeys::TrendRows, 1000);
    app::TrendChartWindow window(*program.services);
    window.show();
    while (window.isBusy() || window.model().drawRows() != 1000)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    auto* periods = window.findChild<QComboBox*>(QStringLiteral("periodsBox"));
    for (auto _ : state) {
        periods->setCurrentIndex(periods->count() - 1); // 全部
        while (window.isBusy() || window.model().drawRows() != kMostTrendRows)
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        QApplication::processEvents();
        state.PauseTiming();
        periods->setCurrentIndex(0);
        while (window.isBusy() || window.model().drawRows() != 30)
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TrendWindowRebuild5000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Scrolling 5000 rows from the oldest to the newest, three rows a step as a mouse wheel does, a
// step every 5 ms from a timer while the event loop runs: the longest step (the scroll and its
// painting, forced at once), the longest the window's thread worked in one go between two ticks of
// a 10 ms timer, and the longest wall gap between those ticks.
void BM_TrendWindowScroll5000(benchmark::State& state)
{
    Program& program = TheProgram();
    program.settings->set(app::SettingKeys::TrendRows, kMostTrendRows);
    app::TrendChartWindow window(*program.services);
    window.show();
    while (window.isBusy() || window.model().drawRows() != kMostTrendRows)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    QScrollBar* rows = window.chart()->verticalScrollBar();
    QWidget* viewport = window.chart()->viewport();
    qint64 longestStepUs = 0;
    qint64 longestCpu = 0;
    qint64 longestWall = 0;
    for (auto _ : state) {
        rows->setValue(0);
        QApplication::processEvents();
        EventLoopPause pause;
        pause.start();
        QEventLoop loop;
        QTimer wheel;
        wheel.setInterval(5);
        QObject::connect(&wheel, &QTimer::timeout, [&] {
            if (rows->value() >= rows->maximum()) {
                wheel.stop();
                loop.quit();
                return;
            }
            QElapsedTimer step;
            step.start();
            rows->setValue(rows->value() + 3 * rows->singleStep());
            viewport->repaint();
            longestStepUs = std::max(longestStepUs, step.nsecsElapsed() / 1000);
        });
        wheel.start();
        loop.exec();
        pause.finish();
        longestCpu = std::max(longestCpu, pause.longestCpuMs());
        longestWall = std::max(longestWall, pause.longestWallMs());
    }
    state.counters["longest_step_ms"] = double(longestStepUs) / 1000.0;
    state.counters["longest_cpu_ms"] = double(longestCpu);
    state.counters["longest_gap_ms"] = double(longestWall);
}
BENCHMARK(BM_TrendWindowScroll5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// What the window adds at 5000 rows over the 100 000-draw history, at its peak: the draws it keeps,
// the tables, the painting. Run it alone (--benchmark_filter=Memory): in one process with the others
// it reuses what they freed and shows less.
void BM_TrendWindowMemory5000(benchmark::State& state)
{
    Program& program = TheProgram();
    program.settings->set(app::SettingKeys::TrendRows, kMostTrendRows);
    long peak = 0;
    for (auto _ : state) {
        std::unique_ptr<app::TrendChartWindow> window;
        peak = std::max(peak, PeakGrowthMb([&] {
                            window = std::make_unique<app::TrendChartWindow>(*program.services);
                            window->show();
                            while (window->isBusy() || window->model().drawRows() != kMostTrendRows)
                                QApplication::processEvents(QEventLoop::AllEvents, 1);
                            window->chart()->viewport()->repaint();
                            QApplication::processEvents();
                        }));
        state.PauseTiming();
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["peak_growth_mb"] = double(peak);
}
BENCHMARK(BM_TrendWindowMemory5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
