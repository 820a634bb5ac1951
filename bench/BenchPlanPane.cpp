#include "plans/ContentPane.h"
#include "plans/PlanConversion.h"

#include <QApplication>
#include <QLabel>
#include <QTextBrowser>

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

// A five-star plan whose waiting proposal stands for every one of the 100000 numbers (no draw has
// a span of 10), as the content pane shows it before the conversion.
const QString kPlanText = QStringLiteral(
    "计划名称：五星杀跨度-天枢\n玩法：五星_五星_杀跨度_1期_1\n"
    "161201031-031期 【10】 开奖:161201031 80317 中\n161201032-032期 等待中...(161201032) 【10】\n");
constexpr const char* kPlay = "五星_五星_杀跨度_1期_1";

// What the link "转换为单式号码" does: the waiting numbers taken from the pane, converted, and the
// pane filled with the bets, its count label updated; then the window lays out and paints.
void ConvertIntoPane(benchmark::State& state)
{
    QWidget window;
    auto* pane = new QTextBrowser(&window);
    auto* count = new QLabel(&window);
    pane->resize(640, 480);
    qinglan::app::ContentPane content(pane, count);
    window.show();
    for (auto _ : state) {
        state.PauseTiming();
        content.showPlainText(kPlanText);
        QApplication::processEvents();
        state.ResumeTiming();

        const auto numbers = qinglan::ExtractWaitingNumbers(content.text().toStdString());
        const auto bets = qinglan::ConvertPlanToBets(kPlay, numbers.value());
        if (!bets.ok())
            std::abort();
        content.showPlainText(QString::fromStdString(bets.value()));
        QApplication::processEvents();
    }
    if (count->text() != QStringLiteral("共:100000 注"))
        std::abort();
}
BENCHMARK(ConvertIntoPane)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
