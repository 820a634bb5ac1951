/*
 * Measures how long the back-test window takes to repaint after a plan number is edited, over a
 * saved result of 5000 three-star periods. LongResult builds that result with a running profit.
 * The benchmark shows it in a BacktestWindow built on a temporary settings file, a recording
 * message sink, a fake clock and an in-memory secret store, then counts paint events on the period
 * table's and the chart's viewports through PaintCounter. main selects the offscreen Qt platform
 * unless one is already chosen, and creates the QApplication before the benchmark library runs so
 * the widgets have an application.
 */
#include "backtest/BacktestResultFile.h"
#include "backtest/BacktestWindow.h"
#include "backtest/ProfitChart.h"
#include "shell/AppServices.h"
#include "shell/Clock.h"
#include "shell/MessageSink.h"
#include "shell/SecretStore.h"
#include "shell/Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <random>

namespace {

using namespace qinglan;

// 5000 three-star periods of about 70 bets, a hit now and then, as a back-test reports them.
backtest::SavedResult LongResult()
{
    backtest::SavedResult result;
    result.request = backtest::DefaultRequest(backtest::MakerKind::ThreeStar);
    result.request.periods = backtest::kMostPeriods;
    result.request.settingsJson = "{}";
    // A fixed seed, so every run builds the same periods and timings stay comparable.
    std::mt19937 random(7);
    double profit = 0;
    auto& s = result.report.summary;
    s.requested = result.request.periods;
    for (int i = 0; i < backtest::kMostPeriods; ++i) {
        backtest::BacktestPeriod p;
        p.period = std::to_string(170000000 + i);
        p.draw = std::to_string(10000 + random() % 90000);
        // Bets fall in 60 to 79, and each costs 2, so a 65-bet period costs 130.
        p.bets = 60 + static_cast<long long>(random() % 20);
        // About one period in 14 is a hit.
        p.outcome = random() % 14 == 0 ? backtest::PeriodOutcome::Hit : backtest::PeriodOutcome::Miss;
        p.cost = static_cast<double>(p.bets) * 2;
        p.winnings = p.outcome == backtest::PeriodOutcome::Hit ? 1000 : 0;
        // profit is the running total: a first 65-bet miss leaves it at -130, and a following
        // 70-bet hit adds 1000 - 140 = 860, giving 730.
        profit += p.winnings - p.cost;
        p.profit = profit;
        ++s.tested;
        s.hits += p.outcome == backtest::PeriodOutcome::Hit ? 1 : 0;
        result.report.periods.push_back(std::move(p));
    }
    // The plan is saved with the result, so the window has a plan to work out over the periods.
    betting::BettingPlan plan;
    plan.kind = betting::PlanKind::ProfitRate;
    plan.profitPercent = 10;
    plan.stopAfter = 40;
    result.plan = plan;
    return result;
}

// Counts the paintings of a widget.
class PaintCounter : public QObject
{
public:
    // Counting starts here; paints before construction are not seen.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the paint reach the widget; returning true would swallow it and
        // nothing would be drawn.
        return false;
    }
};

// A number of the plan changed at 5000 periods, until the table and the chart have painted anew.
void BM_PlanChangeRedraws(benchmark::State& state)
{
    QTemporaryDir dir;
    app::Settings settings(dir.filePath(QStringLiteral("settings.ini")));
    app::RecordingMessageSink messages;
    app::FakeClock clock(QDateTime::currentDateTime());
    app::MemorySecretStore secrets;
    app::AppServices services(settings, messages, clock, secrets);
    services.dataDir = dir.path();
    app::BacktestWindow window(services, backtest::MakerKind::ThreeStar);
    window.resize(1280, 720);
    window.show();
    // Aborts if the window refuses the result, since the timing would then measure nothing.
    if (!window.showResult(LongResult()))
        std::abort();
    // Lets the first show and layout paint before the counters are attached.
    QApplication::processEvents();
    auto* value = window.findChild<QLineEdit*>(QStringLiteral("planValueEdit"));
    auto* table = window.findChild<QTableView*>(QStringLiteral("periodTable"));
    auto* chart = window.findChild<app::ProfitChart*>(QStringLiteral("profitChart"));
    // Item views draw on their viewport, not on the frame widget, so the filters go there.
    PaintCounter tablePaints(table->viewport());
    PaintCounter chartPaints(chart->viewport());
    // The plan's columns in view, where a player reads them.
    table->scrollTo(
        table->model()->index(table->model()->rowCount() - 1, app::PeriodTableModel::PlanBalanceColumn));
    QApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        const int tableBefore = tablePaints.paints;
        const int chartBefore = chartPaints.paints;
        // Cycles through 5 to 24, so consecutive iterations always set a different value: step 19
        // gives 24 and step 20 gives 5.
        value->setText(QString::number(5 + step++ % 20));
        // Pumps events until both the table and the chart have painted at least once more since
        // the edit.
        while (tablePaints.paints == tableBefore || chartPaints.paints == chartBefore)
            QApplication::processEvents();
    }
    // After timing, checks that the plan view holds a plan over all 5000 periods and aborts
    // otherwise.
    if (!window.planView().plan || window.planView().plan->periods.size() != 5000)
        std::abort();
}
BENCHMARK(BM_PlanChangeRedraws)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Sets the offscreen platform only when none is chosen, so a display platform can still be
    // picked from the environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication may take its own arguments out of argv first; benchmark::Initialize then reads
    // the benchmark flags.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
