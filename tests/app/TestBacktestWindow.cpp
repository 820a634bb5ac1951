/*
 * Drives the back-test window through its widgets and checks what it shows against the back-test
 * and betting core functions and against qinglan-tool run on the same data. The helpers store a
 * history in the fixture's config database, open the window from a maker or build it directly,
 * start a run and wait for backtestFinished, then read the table, labels and chart. Each test
 * builds its own AppFixture, so history, settings file and message log start empty every time. The
 * usual order is: settings JSON, show, period count, run, then a plan, export or save on the
 * finished report.
 */
#include "AppFixture.h"
#include "EventLoopPause.h"
#include "HistoryFixture.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "ToolRun.h"
#include "backtest/Backtest.h"
#include "backtest/BacktestExport.h"
#include "backtest/BacktestWindow.h"
#include "backtest/PeriodTableModel.h"
#include "backtest/ProfitChart.h"
#include "betting/BettingPlan.h"
#include "draws/PeriodCode.h"
#include "makers/FiveStarMakerWindow.h"
#include "makers/GroupSelectMakerWindow.h"
#include "makers/MakerSettingsJson.h"
#include "makers/ThreeStarMakerWindow.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolTip>

using namespace qinglan;
using namespace qinglan::app;

namespace {

// 12345 67890 —— 11223 45645 98223 05823, oldest first: the history whose figures the core tests
// work out by hand.
void StoreHandMadeHistory(AppFixture& app)
{
    // The third entry is a period with no draw; a run that reaches it counts it as 跳过 and bets
    // nothing.
    const char* numbers[] = {"12345", "67890", "——", "11223", "45645", "98223", "05823"};
    std::vector<DrawRecord> day;
    for (int i = 0; i < 7; ++i)
        day.push_back({"2024-01-01", "24010100" + std::to_string(i + 1), numbers[i], i + 1});
    StoreHistory(*app.services->configDb, day);
}

// Reads the newest count stored draws as the core's period and number pairs, so a core run can be
// given the same history the window reads; with a count of 1 the front is the newest draw.
std::vector<HistoryDraw> StoredHistory(AppFixture& app, int count)
{
    std::vector<HistoryDraw> history;
    // A count above what is stored gives back only the stored draws, so asking for 100 of the
    // seven hand-made ones returns all seven.
    for (auto& record : app.services->configDb->recentDraws(count))
        history.push_back({record.period, record.number});
    return history;
}

void CopyFiveStarTable(AppFixture& app)
{
    // Five-star runs read this table from the fixture's directory, so the tests that run five
    // stars call this before they store their history.
    QFile::copy(QStringLiteral(QINGLAN_BUILD_DATA_DIR "/data.db"),
                app.dir.filePath(QStringLiteral("data.db")));
}

// The back-test window the maker's "回测…" opened.
BacktestWindow* OpenBacktest(QWidget* maker)
{
    // The window is made as a child of the maker, which is why findChild finds it; qFatal ends the
    // whole test program rather than one test.
    Click(maker, "backtestButton");
    auto* window = maker->findChild<BacktestWindow*>();
    if (window == nullptr || !QTest::qWaitForWindowExposed(window))
        qFatal("the back-test window did not open");
    return window;
}

// Starts the run and waits for its end.
bool RunToEnd(BacktestWindow* window, int timeoutMs = 30000)
{
    // The spy exists before the click, so a finish emitted at once inside the click is still
    // recorded.
    QSignalSpy finished(window, &BacktestWindow::backtestFinished);
    Click(window, "startButton");
    // wait counts only emissions made while it waits; the size check also accepts a finish that
    // came during the click itself.
    return finished.wait(timeoutMs) || finished.size() == 1;
}

// Reads every model column, hidden ones included, so the expected lists also hold the empty plan
// columns.
QStringList TableRow(QAbstractItemModel* model, int row)
{
    QStringList cells;
    // Display text only, so a hit reads 中 here even though the export writes it as 1.
    for (int column = 0; column < model->columnCount(); ++column)
        cells << model->index(row, column).data().toString();
    return cells;
}

// Each row's cells joined by single spaces, for example "和值 1 25.00% 75.0" for one filter row.
QStringList FilterRows(QTableWidget* table)
{
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << table->item(row, column)->text();
        rows << cells.join(' ');
    }
    return rows;
}

// The plan's kind and its number typed in the "倍投" part.
void SetPlan(QWidget* window, const QString& kind, const QString& value)
{
    // selectAll before typing makes the keys replace the kind's current number instead of adding
    // to it.
    auto* kinds = Find<QComboBox>(window, "planKindBox");
    kinds->setCurrentIndex(kinds->findText(kind));
    auto* edit = Find<QLineEdit>(window, "planValueEdit");
    edit->selectAll();
    QTest::keyClicks(edit, value);
}

// What the core makes of the plan over the window's shown periods.
betting::PlanRun CorePlan(const BacktestWindow& window, const betting::BettingPlan& plan)
{
    // Dereferences the window's report, so this may only be called after a run or an opened
    // result; a plan error ends the program with the core's message.
    const auto run = betting::RunPlan(plan, betting::PlanInputs(window.shownRequest(), *window.report()));
    if (!run.ok())
        qFatal("%s", run.error().message.c_str());
    return *run;
}

// About seventy bets of three stars: a hit now and then, and runs of misses a plan must carry.
const char* kFewBets = R"({"sums": [5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22]})";

// Five-star maker settings shared by the two long five-star runs.
const char* kFiveStar = R"({"sums": [20, 21, 22, 23], "repeat": 2, "latestDraw": "05823", "spans": [0, 1]})";

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the slot of the same
// name without it.
class TestBacktestWindow : public QObject
{
    Q_OBJECT

private slots:
    // A filter set by a click in the three-star maker, "回测…", five periods: the table, the
    // summary, the filter table and the chart hold the figures worked out by hand.
    void showsTheFiguresOfTheRun()
    {
        // A fresh fixture per test, with its own directory, config database, settings and message
        // log.
        AppFixture app;
        StoreHandMadeHistory(app);
        ThreeStarMakerWindow maker(*app.services);
        maker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&maker));
        // Picks sum 13 in the sums group, the only filter in this run.
        Toggle(&maker, "sums", "x13");
        BacktestWindow* window = OpenBacktest(&maker);
        QCOMPARE(window->kind(), backtest::MakerKind::ThreeStar);
        // Five periods out of the seven stored are 240101003 to 240101007; the first has no draw,
        // so four are tested and one skipped.
        Find<QSpinBox>(window, "periodsBox")->setValue(5);
        QVERIFY(RunToEnd(window));
        QVERIFY(app.messages.messages().isEmpty());

        // Sum 13 kills 75 of the thousand numbers, 05823's 823 among them.
        QCOMPARE(LabelText(window, "summaryLabel"),
                 QString("回测 4 期（要求 5 期，跳过 1 期，中断 0 期）\n"
                         "中 3 期，中奖率 75.00%，最长连中 3 期，最长连挂 1 期\n"
                         "平均每期 925.0 注，投入 7400 元，返奖 3000 元，盈亏 -4400 元，最大回撤 4400 元"));
        // Four tested periods at 925 bets and 2 yuan each cost 4 × 1850 = 7400; three hits of 1000
        // return 3000, so the balance is 3000 - 7400 = -4400.
        auto* table = Find<QTableView>(window, "periodTable");
        QAbstractItemModel* model = table->model();
        // The skipped period still has a row, so there are five rows for four tested periods.
        QCOMPARE(model->rowCount(), 5);
        // Cost, return and balance at multiple 1 beside each period; the plan's columns wait empty.
        QCOMPARE(TableRow(model, 0),
                 (QStringList{"240101003", "——", "", "跳过", "", "", "", "0.00", "", ""}));
        // 11223's last three, 223, add up to 7 and survive the filter: a hit, and 1000 - 1850 =
        // -850.
        QCOMPARE(TableRow(model, 1), (QStringList{"240101004", "11223", "925", "中", "", "1850.00", "1000.00",
                                                  "-850.00", "", ""}));
        QCOMPARE(TableRow(model, 4), (QStringList{"240101007", "05823", "925", "挂", "和值", "1850.00",
                                                  "0.00", "-4400.00", "", ""}));
        // The multiple column stays hidden until a plan is on.
        QVERIFY(table->isColumnHidden(PeriodTableModel::MultipleColumn));
        // Green marks a hit and red a miss in the 中/挂 column.
        QCOMPARE(model->index(1, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 140, 0));
        QCOMPARE(model->index(4, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(210, 0, 0));
        // The sum filter killed once over four tested periods: 1 / 4 = 25.00%.
        QCOMPARE(FilterRows(Find<QTableWidget>(window, "filterTable")), QStringList{"和值 1 25.00% 75.0"});
        QVERIFY(LabelText(window, "noteLabel").contains("过去的开奖不能预测下一期"));

        // The chart's running profit, with the tip of the newest period under the pointer.
        auto* chart = Find<ProfitChart>(window, "profitChart");
        // The skipped period is a point too, at balance 0, so five points for five rows.
        QCOMPARE(chart->pointCount(), 5);
        // Qt shows tooltips only in an active window, so the test waits for activation before
        // hovering.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // The axes take their room once laid out, and the points move: the pointer follows them.
        const auto hover = [chart](QPoint at) {
            QTest::mouseMove(chart->viewport(), at);
            return ShownToolTip();
        };
        QTRY_COMPARE(hover(chart->pointPosition(4)),
                     QString("第 240101007 期\n投注：925 注\n累计盈亏：-4400 元"));
        QTRY_COMPARE(hover(chart->pointPosition(0)),
                     QString("第 240101003 期\n投注：未投注\n累计盈亏：0 元"));
        // 60 pixels above the oldest point is on no point, and the tip must go away.
        QTest::mouseMove(chart->viewport(), chart->pointPosition(0) + QPoint(0, -60));
        QTRY_COMPARE(ShownToolTip(), QString());
    }

    // With 按期提取 the recent box is filled again before each period; off, it stays as saved.
    void refillFollowsItsToggle_data()
    {
        // Whether 按期提取 stays on, the killer named in the 98223 row, and the second summary line.
        QTest::addColumn<bool>("refill");
        QTest::addColumn<QString>("killers");
        QTest::addColumn<QString>("summaryLine");
        // 98223: its 223 was drawn in one of the two periods before it.
        QTest::newRow("on") << true << "近期开出号"
                            << "中 2 期，中奖率 50.00%，最长连中 2 期，最长连挂 2 期";
        // Off, the settings hold no recent numbers, so only sum 13 kills and the figures are those
        // of the first test.
        QTest::newRow("off") << false << ""
                             << "中 3 期，中奖率 75.00%，最长连中 3 期，最长连挂 1 期";
    }
    void refillFollowsItsToggle()
    {
        QFETCH(bool, refill);
        QFETCH(QString, killers);
        QFETCH(QString, summaryLine);
        AppFixture app;
        StoreHandMadeHistory(app);
        // Built directly rather than from a maker; the window deletes itself on close, which is
        // turned off here because it lives on the stack.
        BacktestWindow window(*app.services, backtest::MakerKind::ThreeStar);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        // Sum 13 plus a refill of the recent box from the two periods before each tested one.
        window.setSettingsJson(R"({"sums": [13], "refill": {"recent": {"periods": 2}}})");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Find<QSpinBox>(&window, "periodsBox")->setValue(5);
        auto* toggle = Find<QAbstractButton>(&window, "refill");
        QVERIFY(toggle->isChecked()); // on by default
        // One click turns the toggle off; it is left on for the "on" row.
        if (!refill)
            QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(RunToEnd(&window));
        QCOMPARE(LabelText(&window, "summaryLabel").split('\n').value(1), summaryLine);
        // Row 3 is 240101006, the 98223 period, and column 4 names its killers.
        QCOMPARE(TableRow(Find<QTableView>(&window, "periodTable")->model(), 3).value(4), killers);
        // What the core gives for the window's own request.
        const auto report = backtest::RunBacktest(window.request(), StoredHistory(app, 100), nullptr);
        QVERIFY(report.ok());
        QCOMPARE(LabelText(&window, "summaryLabel"), q(backtest::SummaryText(report->summary)).trimmed());
    }

    // A box the maker's extraction button filled is filled again before each tested period.
    void theMakersExtractionIsRefilled()
    {
        AppFixture app;
        StoreHandMadeHistory(app);
        ThreeStarMakerWindow maker(*app.services);
        maker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&maker));
        // Sum 13 again, then the maker's own extraction of the recent box from the newest 2 draws.
        Toggle(&maker, "sums", "x13");
        auto* periods = Find<QLineEdit>(&maker, "periodText");
        periods->selectAll();
        QTest::keyClicks(periods, "2");
        // Confirms the extraction, which fills the recent box and records how it was filled, so
        // the back-test can fill it again per period.
        Click(&maker, "recentOk");
        BacktestWindow* window = OpenBacktest(&maker);
        Find<QSpinBox>(window, "periodsBox")->setValue(5);
        QVERIFY(RunToEnd(window));
        QCOMPARE(LabelText(window, "summaryLabel").split('\n').value(1),
                 QString("中 2 期，中奖率 50.00%，最长连中 2 期，最长连挂 2 期"));
        // 240101006 bets 923: the 223 and 645 of its two earlier periods both have sums other than
        // 13, so they take 925 down to 923.
        QCOMPARE(TableRow(Find<QTableView>(window, "periodTable")->model(), 3).mid(0, 5),
                 (QStringList{"240101006", "98223", "923", "挂", "近期开出号"}));
    }

    // The window and qinglan-tool read the same settings file and show the same summary.
    void windowAndToolAgree()
    {
        AppFixture app;
        // A generated history of 400 draws, enough for the 300 periods asked below.
        StoreHistory(*app.services->configDb, MakeHistory(400, 7));
        ThreeStarMakerWindow maker(*app.services);
        maker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&maker));
        Toggle(&maker, "sums", "x13");
        Toggle(&maker, "sums", "x14");
        Toggle(&maker, "spans", "x00");
        Toggle(&maker, "sizes", "dadada");
        const QString file = app.dir.filePath("three.json");
        // The chooser answers with this fixed path, so saving the preset writes there without a
        // dialog.
        FixedFileChooser chooser(file);
        maker.resultPanel()->setFileChooser(&chooser);
        Click(&maker, "savePresetButton");
        QVERIFY(QFile::exists(file));

        BacktestWindow* window = OpenBacktest(&maker);
        // 300 periods at multiple 2, the same numbers passed to the tool below.
        Find<QSpinBox>(window, "periodsBox")->setValue(300);
        Find<QSpinBox>(window, "multipleBox")->setValue(2);
        QVERIFY(RunToEnd(window));
        const QString summary = LabelText(window, "summaryLabel");
        QVERIFY2(summary.startsWith("回测 300 期"), qPrintable(summary));
        // The table opens at the newest period.
        auto* table = Find<QTableView>(window, "periodTable");
        // Row 299 is the last of 300 rows, the newest period.
        const QModelIndex newest = table->model()->index(299, 0);
        QCOMPARE(newest.data().toString(), QString("161204040"));
        // The scroll to the newest row happens after layout, so the check is retried until the row
        // is in view.
        QTRY_VERIFY(table->viewport()->rect().contains(table->visualRect(newest)));

        // The tool reads the saved preset and the config database in the fixture's directory, the
        // same data the window used.
        const auto run = RunToolWith({"backtest", "3x", "--settings", file, "--periods", "300", "--multiple",
                                      "2", "--data-dir", app.dir.path()});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        // The newlines on both sides make the window's summary match only as whole lines of the
        // tool's output.
        QVERIFY2(run.out.contains("\n" + summary + "\n"), qPrintable(run.out.right(400)));
    }

    // With 按期提取 off, a box extracted from the newest draws makes the run say so above the
    // summary, in the tool's words; the extraction's positions stand beside the choice of positions.
    void hindsightAndExtractionLines()
    {
        AppFixture app;
        StoreHandMadeHistory(app);
        // A recent box already filled with 223 and 645, recorded as taken from positions 345 over
        // 2 periods.
        const char* json =
            R"({"sums": [13], "recent": "223 645", "refill": {"recent": {"periods": 2, "positions": "345"}}})";
        BacktestWindow window(*app.services, backtest::MakerKind::ThreeStar);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.setSettingsJson(json);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* hint = Find<QLabel>(&window, "extractionHint");
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->text(), QString("提取：近期开出号取自后三（2 期）"));
        // Turns off ge and shi and turns on wan and qian, so the back-test's positions become 123
        // while the extraction stays 345.
        for (const char* position : {"ge", "shi", "wan", "qian"})
            Toggle(&window, "positions", position);
        QCOMPARE(q(window.request().positions.text()), QString("123"));
        QCOMPARE(hint->text(), QString("提取：近期开出号取自后三（2 期）。回测的位数是前三"));
        // The reverse toggles give back 345, and the hint loses its second sentence.
        for (const char* position : {"wan", "qian", "shi", "ge"})
            Toggle(&window, "positions", position);
        QCOMPARE(hint->text(), QString("提取：近期开出号取自后三（2 期）"));

        Find<QSpinBox>(&window, "periodsBox")->setValue(3);
        auto* hindsight = Find<QLabel>(&window, "hindsightLabel");
        // With refill on by default, the box is filled again per period and no hindsight line
        // shows.
        QVERIFY(RunToEnd(&window));
        QVERIFY(!hindsight->isVisible());
        // Turning refill off leaves the saved 223 645 in place for every period, drawn from the
        // tested periods themselves.
        Click(&window, "refill");
        QVERIFY(RunToEnd(&window));
        QVERIFY(hindsight->isVisible());
        QCOMPARE(hindsight->text(), QString("按期提取已关闭：近期开出号取自被测的期，结果含事后信息"));

        const QString file = app.dir.filePath("three.json");
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::WriteOnly));
        saved.write(json);
        saved.close();
        // --no-refill makes the tool run what the window runs after its toggle was clicked off.
        const auto run = RunToolWith({"backtest", "3x", "--settings", file, "--periods", "3", "--no-refill",
                                      "--data-dir", app.dir.path()});
        QCOMPARE(run.exitCode, 0);
        // The hindsight line must be followed at once by the summary, in both outputs.
        QVERIFY2(
            run.out.contains("\n" + hindsight->text() + "\n" + LabelText(&window, "summaryLabel") + "\n"),
            qPrintable(run.out));
    }

    // The caps of the window's boxes are the back-test's own, the ones qinglan-tool checks.
    void boxesHoldTheCaps()
    {
        AppFixture app;
        BacktestWindow window(*app.services, backtest::MakerKind::GroupSelect);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        // The group-select window is the one with the 组六 prize box, so every cap is checked on it.
        QCOMPARE(Find<QSpinBox>(&window, "periodsBox")->maximum(), backtest::kMostPeriods);
        QCOMPARE(Find<QDoubleSpinBox>(&window, "costBox")->maximum(), backtest::kMostCost);
        QCOMPARE(Find<QSpinBox>(&window, "multipleBox")->maximum(), backtest::kMostMultiple);
        QCOMPARE(Find<QDoubleSpinBox>(&window, "prizeBox")->maximum(), backtest::kMostPrize);
        QCOMPARE(Find<QDoubleSpinBox>(&window, "groupSixPrizeBox")->maximum(), backtest::kMostPrize);
        // Every box set to its top value still gives a request the core check does not reject.
        Find<QSpinBox>(&window, "multipleBox")->setValue(backtest::kMostMultiple);
        Find<QDoubleSpinBox>(&window, "costBox")->setValue(backtest::kMostCost);
        Find<QDoubleSpinBox>(&window, "prizeBox")->setValue(backtest::kMostPrize);
        QVERIFY(!backtest::CheckRequest(window.request()));
    }

    // "回测…" again raises the same window with the maker's settings of now.
    void oneWindowPerMaker()
    {
        AppFixture app;
        GroupSelectMakerWindow maker(*app.services);
        maker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&maker));
        BacktestWindow* first = OpenBacktest(&maker);
        QCOMPARE(first->kind(), backtest::MakerKind::GroupSelect);
        // The settings the window took when it first opened.
        const std::string before = first->settingsJson();
        Toggle(&maker, "sums", "x07");
        // Hidden, not closed, so the window still exists for the second click.
        first->hide();
        BacktestWindow* second = OpenBacktest(&maker);
        // The same object comes back, and only one back-test child exists under the maker.
        QCOMPARE(second, first);
        QCOMPARE(maker.findChildren<BacktestWindow*>().size(), 1);
        QVERIFY(second->isVisible());
        QVERIFY(second->settingsJson() != before);
        // The window's settings now hold the sum 7 chosen in the maker after the first open.
        const auto settings = makers::GroupSelectSettingsFromJson(second->settingsJson());
        QVERIFY(settings.ok());
        QCOMPARE(settings->sums, std::set<int>{7});
        // Closed, it is opened anew.
        QPointer<BacktestWindow> closed(second);
        second->close();
        QTRY_VERIFY(closed.isNull());
        QVERIFY(OpenBacktest(&maker) != nullptr);
    }

    // A fresh window offers each maker's positions and prizes from the game's table.
    void freshChoicesAreTheKindsDefaults_data()
    {
        QTest::addColumn<QString>("kind");
        // One row for each maker kind name the core knows.
        for (const char* kind : {"2x", "3x", "4x", "5x", "zx"})
            QTest::newRow(kind) << QString(kind);
    }
    void freshChoicesAreTheKindsDefaults()
    {
        QFETCH(QString, kind);
        AppFixture app;
        // The kind name is dereferenced unchecked, so every row's name must be one the core
        // accepts.
        const auto makerKind = *backtest::MakerKindFromName(s(kind));
        BacktestWindow window(*app.services, makerKind);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        const auto expected = backtest::DefaultRequest(makerKind);
        const auto shown = window.request();
        QCOMPARE(q(shown.positions.text()), q(expected.positions.text()));
        QCOMPARE(shown.periods, expected.periods);
        QCOMPARE(shown.refill, expected.refill);
        QCOMPARE(shown.cost, expected.cost);
        QCOMPARE(shown.multiple, expected.multiple);
        QCOMPARE(shown.prize, expected.prize);
        QCOMPARE(shown.groupSixPrize, expected.groupSixPrize);
        // Only the kind named zx has a 组六 prize box.
        QCOMPARE(window.findChild<QDoubleSpinBox*>("groupSixPrizeBox") != nullptr, kind == "zx");
    }

    // The choices go to [Backtest] of settings.ini and come back in the next window.
    void choicesAreRemembered()
    {
        AppFixture app;
        {
            // Inner scope: this window is destroyed at the brace, after which its choices are read
            // back from the settings file.
            BacktestWindow window(*app.services, backtest::MakerKind::GroupSelect);
            window.setAttribute(Qt::WA_DeleteOnClose, false);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // Toggling ge and qian gives positions 234 for this maker.
            Toggle(&window, "positions", "ge");
            Toggle(&window, "positions", "qian");
            // One click turns 按期提取 off.
            Click(&window, "refill");
            Find<QSpinBox>(&window, "periodsBox")->setValue(300);
            Find<QDoubleSpinBox>(&window, "costBox")->setValue(1);
            Find<QSpinBox>(&window, "multipleBox")->setValue(3);
            Find<QDoubleSpinBox>(&window, "prizeBox")->setValue(300);
            Find<QDoubleSpinBox>(&window, "groupSixPrizeBox")->setValue(150);
        }
        // Flushes the app's settings to the file before a second QSettings reads the same file.
        app.settings->sync();
        QSettings ini(app.settings->fileName(), QSettings::IniFormat);
        ini.beginGroup("Backtest");
        // Positions are stored under a key per maker, here PositionsZx.
        QCOMPARE(ini.value("PositionsZx").toString(), QString("234"));
        QCOMPARE(ini.value("Periods").toInt(), 300);
        QCOMPARE(ini.value("Refill").toBool(), false);

        // A new window of the same kind must show every saved choice.
        BacktestWindow again(*app.services, backtest::MakerKind::GroupSelect);
        again.setAttribute(Qt::WA_DeleteOnClose, false);
        const auto shown = again.request();
        QCOMPARE(q(shown.positions.text()), QString("234"));
        QCOMPARE(shown.periods, 300);
        QCOMPARE(shown.refill, false);
        QCOMPARE(shown.cost, 1.0);
        QCOMPARE(shown.multiple, 3);
        QCOMPARE(shown.prize, 300.0);
        QCOMPARE(shown.groupSixPrize, 150.0);
        // Positions and prize are each maker's own.
        BacktestWindow three(*app.services, backtest::MakerKind::ThreeStar);
        three.setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(q(three.request().positions.text()), QString("345"));
        QCOMPARE(three.request().prize, 1000.0);
        QCOMPARE(three.request().periods, 300);
    }

    void problemsAreMessages()
    {
        AppFixture app;
        BacktestWindow window(*app.services, backtest::MakerKind::ThreeStar);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        // Empty settings: any failure below comes from history or positions, not from the filters.
        window.setSettingsJson("{}");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // No history yet.
        QVERIFY(RunToEnd(&window));
        QCOMPARE(app.messages.last().text, q(backtest::kMessageNoHistoryToTest));
        QCOMPARE(Find<QTableView>(&window, "periodTable")->model()->rowCount(), 0);
        QVERIFY(!Find<QPushButton>(&window, "exportButton")->isEnabled());

        // Two positions for a three-star bet.
        app.messages.clear();
        // Toggling ge off leaves two positions; the start is refused before any run, so only a
        // click is used and isRunning stays false.
        Toggle(&window, "positions", "ge");
        Click(&window, "startButton");
        QCOMPARE(app.messages.last().text, QString("三星回测请选择 3 个位数。"));
        QVERIFY(!window.isRunning());

        // Settings that stop generation give the maker's own message.
        Toggle(&window, "positions", "ge");
        StoreHandMadeHistory(app);
        app.messages.clear();
        // These settings make generation fail, and exactly one message must come out.
        window.setSettingsJson(R"({"compound": "12*34"})");
        QVERIFY(RunToEnd(&window));
        QCOMPARE(app.messages.messages().size(), 1);
        // The core run on the same request fails too, and its error text is the message shown.
        const auto core = backtest::RunBacktest(window.request(), StoredHistory(app, 100), nullptr);
        QVERIFY(!core.ok());
        QCOMPARE(app.messages.last().text, q(core.error().message));
    }

    void exportWritesTheCsv()
    {
        AppFixture app;
        StoreHandMadeHistory(app);
        BacktestWindow window(*app.services, backtest::MakerKind::ThreeStar);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.setSettingsJson(R"({"sums": [13]})");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Three periods: 240101005, 240101006 and 240101007.
        Find<QSpinBox>(&window, "periodsBox")->setValue(3);
        QVERIFY(RunToEnd(&window));
        const QString path = app.dir.filePath("result.csv");
        // The chooser gives this path for the export; its lastSuggestion records the name the
        // window offered.
        FixedFileChooser chooser(path);
        window.setFileChooser(&chooser);
        Click(&window, "exportButton");
        QVERIFY(chooser.lastSuggestion.endsWith(".csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The settings and the summary as comment lines, then the old columns and the money at ×1.
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        const auto report = window.report();
        // The first five lines are the settings and the summary turned into comment lines by the
        // core.
        const QString head = q(backtest::CommentLines(backtest::SettingsText(window.request(), std::nullopt) +
                                                      backtest::SummaryText(report->summary)));
        QCOMPARE(lines.mid(0, 5).join('\n') + '\n', head);
        QCOMPARE(lines.value(0),
                 QString("# 回测设置：3x，位数 345，3 期，按期提取 开，每注 2 元，1 倍，奖金 1000 元"));
        QCOMPARE(lines.value(1), QString("# 倍投：无"));
        // Each period costs 1850: -850, then -850 - 850 = -1700, then -1700 - 1850 = -3550. The
        // last empty string is the part after the closing newline.
        QCOMPARE(lines.mid(5), (QStringList{"period,draw,bets,hit,killers,cost,return,balance",
                                            "240101005,45645,925,1,,1850.00,1000.00,-850.00",
                                            "240101006,98223,925,1,,1850.00,1000.00,-1700.00",
                                            "240101007,05823,925,0,和值,1850.00,0.00,-3550.00", ""}));
        // Export writes without raising any message.
        QVERIFY(app.messages.messages().isEmpty());

        // With a plan: its line among the settings, its summary among the comments, its two columns.
        Click(&window, "planOn");
        SetPlan(&window, "翻倍", "2");
        Click(&window, "exportButton");
        // Written anew beside the old file and renamed over it: opened again.
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString planned = QString::fromUtf8(file.readAll());
        // The plan line lists the kind and its number, then the 限倍, 止损 and 起始资金 left empty.
        QVERIFY2(planned.contains("\n# 倍投：翻倍:2，限倍 无，止损 无，起始资金 无\n"), qPrintable(planned));
        // Every line of the plan summary label appears as its own comment line in the file.
        for (const auto& line : LabelText(&window, "planSummaryLabel").split('\n'))
            QVERIFY2(planned.contains("\n# " + line + "\n"), qPrintable(line));
        // ×1, ×2 (after the hit back to ×1), ×1: 1850 + 1850 - 1000, then 1850 more.
        QVERIFY2(planned.endsWith("period,draw,bets,hit,killers,cost,return,balance,multiple,plan_balance\n"
                                  "240101005,45645,925,1,,1850.00,1000.00,-850.00,1,-850.00\n"
                                  "240101006,98223,925,1,,1850.00,1000.00,-1700.00,1,-1700.00\n"
                                  "240101007,05823,925,0,和值,1850.00,0.00,-3550.00,1,-3550.00\n"),
                 qPrintable(planned));
    }

    // 5000 five-star periods: "取消回测" ends the run soon, and the window runs the next one.
    void cancelStopsALongRun()
    {
        AppFixture app;
        // Five-star runs need the number table copied first.
        CopyFiveStarTable(app);
        // 5100 draws, a hundred more than the 5000 periods asked.
        StoreHistory(*app.services->configDb, MakeHistory(5100, 3));
        BacktestWindow window(*app.services, backtest::MakerKind::FiveStar);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.setSettingsJson(kFiveStar);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Find<QSpinBox>(&window, "periodsBox")->setValue(5000);
        auto* progress = Find<QProgressBar>(&window, "progressBar");
        auto* cancel = Find<QPushButton>(&window, "cancelButton");
        QCOMPARE(cancel->text(), QString("取消回测"));
        // The spy exists before the start, so the finish after the cancel is always recorded.
        QSignalSpy finished(&window, &BacktestWindow::backtestFinished);
        // The start reads the 5000 periods' history; the window answers all the while.
        EventLoopPause pause;
        pause.start();
        Click(&window, "startButton");
        QVERIFY(window.isRunning());
        QVERIFY(cancel->isVisible());
        QVERIFY(!Find<QPushButton>(&window, "startButton")->isEnabled());
        // Waits until the progress bar shows work done, so the cancel lands in the middle of the
        // run.
        QTRY_VERIFY_WITH_TIMEOUT(progress->isVisible() && progress->value() > 0, 20000);

        QTest::mouseClick(cancel, Qt::LeftButton);
        // However long the machine takes: the worker itself says it stopped at the cancel, short of
        // the periods asked (a run that went on to the end would hand back its report).
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 120000);
        // The outcome says cancelled, and the report holds the periods done, marked cutShort.
        QVERIFY(window.lastOutcome().cancelled);
        // The periods finished before the cancel stay, marked as cut short.
        QVERIFY(window.lastOutcome().report);
        QVERIFY(window.lastOutcome().report->cutShort);
        const int kept = static_cast<int>(window.lastOutcome().report->periods.size());
        QVERIFY2(kept > 0 && kept < 5000, qPrintable(QString::number(kept)));
        // periodsDone may not exceed the periods the kept report holds.
        QVERIFY(window.lastOutcome().periodsDone <= kept);
        QVERIFY(pause.finish());
        qInfo("longest pause %lld ms", pause.longestMs());
        // No single stall of the event loop may go past the answer budget.
        QVERIFY2(pause.longestMs() <= kAnswerBudgetMs, qPrintable(QString::number(pause.longestMs())));
        QVERIFY(progress->value() < 5000);
        // The first summary line names the kept count; the usual summary follows on the next line.
        QCOMPARE(LabelText(&window, "summaryLabel").split('\n').value(0),
                 QString("已取消，显示已完成的 %1 期").arg(kept));
        QVERIFY(LabelText(&window, "summaryLabel").split('\n').value(1).startsWith("回测 "));
        QVERIFY(app.messages.messages().isEmpty());
        QVERIFY(!cancel->isVisible());
        QVERIFY(!progress->isVisible());
        // The table and the chart both hold exactly the kept periods.
        QCOMPARE(Find<QTableView>(&window, "periodTable")->model()->rowCount(), kept);
        QCOMPARE(Find<ProfitChart>(&window, "profitChart")->pointCount(), kept);

        // The window is ready for the next run.
        Find<QSpinBox>(&window, "periodsBox")->setValue(20);
        QVERIFY(RunToEnd(&window));
        QVERIFY(LabelText(&window, "summaryLabel").startsWith("回测 20 期"));
        QCOMPARE(Find<QTableView>(&window, "periodTable")->model()->rowCount(), 20);
    }

    // A plan's numbers change the table, the chart and the summary at once, without a new run.
    void planRecomputesWithoutARun()
    {
        AppFixture app;
        // A generated history of 300 draws for 200 tested periods.
        StoreHistory(*app.services->configDb, MakeHistory(300, 5));
        BacktestWindow window(*app.services, backtest::MakerKind::ThreeStar);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.setSettingsJson(kFewBets);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Find<QSpinBox>(&window, "periodsBox")->setValue(200);
        QVERIFY(RunToEnd(&window));
        // One run; every plan change below must leave this count at 1.
        QCOMPARE(window.runCount(), 1);
        auto* table = Find<QTableView>(&window, "periodTable");
        auto* model = table->model();
        auto* chart = Find<ProfitChart>(&window, "profitChart");
        auto* planSummary = Find<QLabel>(&window, "planSummaryLabel");
        // Before the plan is on, no plan summary and no plan line on the chart.
        QVERIFY(!planSummary->isVisible());
        QVERIFY(!chart->showsPlan());

        // Checks the window against the core for one plan: columns shown, each row's multiple and
        // plan balance, the summary, the note, the next bet and the bust marker.
        const auto check = [&](const betting::BettingPlan& plan) {
            const auto run = CorePlan(window, plan);
            const auto inputs = betting::PlanInputs(window.shownRequest(), *window.report());
            QVERIFY(!table->isColumnHidden(PeriodTableModel::MultipleColumn));
            QVERIFY(!table->isColumnHidden(PeriodTableModel::PlanBalanceColumn));
            for (int row = 0; row < model->rowCount(); ++row) {
                const auto& period = run.periods[static_cast<std::size_t>(row)];
                // A multiple of 0 means no bet that period and shows as an empty cell.
                QCOMPARE(model->index(row, PeriodTableModel::MultipleColumn).data().toString(),
                         period.multiple > 0 ? QString::number(period.multiple) : QString());
                QCOMPARE(model->index(row, PeriodTableModel::PlanBalanceColumn).data().toString(),
                         q(betting::YuanText(period.balance)));
            }
            // The honest figures' last line, the note, stands in its own quiet line.
            QStringList honest =
                q(betting::HonestFiguresText(betting::HonestFiguresOf(inputs, 1))).trimmed().split('\n');
            QCOMPARE(honest.takeLast(), q(betting::kPlanHonestNote));
            QCOMPARE(planSummary->text(),
                     q(betting::PlanSummaryText(run.summary, inputs)).trimmed() + '\n' + honest.join('\n'));
            QVERIFY(planSummary->isVisible());
            QCOMPARE(LabelText(&window, "planNoteLabel"), q(betting::kPlanHonestNote));
            // 本期该投 under the summary: the period after the newest stored draw.
            QVERIFY(Find<QLabel>(&window, "nextBetLabel")->isVisible());
            QCOMPARE(LabelText(&window, "nextBetLabel"), q(betting::NextBetText(run.next)));
            // The next bet is for the period right after the newest stored draw.
            QCOMPARE(q(run.next.period), q(PeriodAfter(StoredHistory(app, 1).front().period).value()));
            QVERIFY(chart->showsPlan());
            // Both are optional, so a plan with no bust must show no marker.
            QCOMPARE(chart->bustIndex(), run.summary.bustAt);
        };

        // Each change below is made in the window first and then mirrored on the core plan before
        // checking.
        Click(&window, "planOn");
        SetPlan(&window, "翻倍", "2");
        betting::BettingPlan doubling;
        doubling.kind = betting::PlanKind::Doubling;
        doubling.factor = 2;
        check(doubling);
        SetPlan(&window, "翻倍", "3");
        doubling.factor = 3;
        check(doubling);
        Find<QSpinBox>(&window, "maxMultipleBox")->setValue(9);
        doubling.maxMultiple = 9;
        check(doubling);
        Find<QSpinBox>(&window, "stopAfterBox")->setValue(2);
        doubling.stopAfter = 2;
        check(doubling);
        // The custom list keeps 限倍 9 and 止损 2, which is why the core plan copies them.
        SetPlan(&window, "自定义", "1,2,5");
        betting::BettingPlan custom;
        custom.kind = betting::PlanKind::Custom;
        custom.multiples = {1, 2, 5};
        custom.maxMultiple = 9;
        custom.stopAfter = 2;
        check(custom);
        QCOMPARE(window.runCount(), 1);

        // A list that does not read: said in the status line, no box, the plain figures back.
        SetPlan(&window, "自定义", "1,x");
        auto* status = Find<QLabel>(&window, "planStatus");
        QVERIFY(status->isVisible());
        QCOMPARE(status->text(), q(betting::ParsePlanText("自定义:1,x").error().message));
        QVERIFY(!chart->showsPlan());
        QVERIFY(table->isColumnHidden(PeriodTableModel::MultipleColumn));
        QVERIFY(app.messages.messages().isEmpty());
        // A valid list again hides the status and gives the same figures as before.
        SetPlan(&window, "自定义", "1,2,5");
        QVERIFY(!status->isVisible());
        check(custom);

        // Off: the plain back-test as it was.
        Click(&window, "planOn");
        QVERIFY(!chart->showsPlan());
        QVERIFY(!planSummary->isVisible());
        QVERIFY(!Find<QLabel>(&window, "nextBetLabel")->isVisible());
        QVERIFY(table->isColumnHidden(PeriodTableModel::PlanBalanceColumn));
        QCOMPARE(window.runCount(), 1);
    }

    // Each 方式 keeps the number typed for it while another is chosen, and the plan uses it.
    void eachKindKeepsItsNumber()
    {
        AppFixture app;
        StoreHistory(*app.services->configDb, MakeHistory(300, 5));
        BacktestWindow window(*app.services, backtest::MakerKind::ThreeStar);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.setSettingsJson(kFewBets);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Find<QSpinBox>(&window, "periodsBox")->setValue(100);
        QVERIFY(RunToEnd(&window));
        Click(&window, "planOn");
        // 利润率 20 is typed first; switching kinds must not lose it.
        SetPlan(&window, "利润率", "20");
        auto* kinds = Find<QComboBox>(&window, "planKindBox");
        auto* edit = Find<QLineEdit>(&window, "planValueEdit");
        // Choosing 翻倍 shows the number kept for it and names the edit for that kind.
        kinds->setCurrentIndex(kinds->findText("翻倍"));
        QCOMPARE(edit->text(), QString("2"));
        QCOMPARE(edit->accessibleName(), QString("翻倍倍率"));
        edit->selectAll();
        QTest::keyClicks(edit, "3");
        kinds->setCurrentIndex(kinds->findText("利润率"));
        QCOMPARE(edit->text(), QString("20"));
        betting::BettingPlan rate;
        rate.kind = betting::PlanKind::ProfitRate;
        rate.profitPercent = 20;
        // The plan shown is the current kind's, 利润率 at 20.
        const auto run = CorePlan(window, rate);
        const auto inputs = betting::PlanInputs(window.shownRequest(), *window.report());
        QVERIFY2(LabelText(&window, "planSummaryLabel")
                     .startsWith(q(betting::PlanSummaryText(run.summary, inputs)).trimmed()),
                 qPrintable(LabelText(&window, "planSummaryLabel")));
        kinds->setCurrentIndex(kinds->findText("翻倍"));
        QCOMPARE(edit->text(), QString("3"));
        // One typed text per plan kind, indexed by PlanKind; the 翻倍 entry holds the 3 typed last.
        QCOMPARE(window.planChoice().values, (PlanChoice::Values{"3", "3", "20", "1,2,4,8,16"}));
    }

    // The window and qinglan-tool read the same settings file with the same plan: the same plan
    // summary and honest figures, and the same table in the CSV.
    void windowAndToolAgreeOnThePlan()
    {
        AppFixture app;
        StoreHistory(*app.services->configDb, MakeHistory(300, 5));
        // The same settings the window uses, written to a file for the tool.
        const QString settings = WriteFile(app.dir, "few.json", kFewBets);
        BacktestWindow window(*app.services, backtest::MakerKind::ThreeStar);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.setSettingsJson(kFewBets);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Find<QSpinBox>(&window, "periodsBox")->setValue(200);
        // The plan over 倍数 2: its multiples are times 2, the plain figures are those at 2.
        Find<QSpinBox>(&window, "multipleBox")->setValue(2);
        QVERIFY(RunToEnd(&window));
        Click(&window, "planOn");
        SetPlan(&window, "利润率", "20");
        Find<QSpinBox>(&window, "stopAfterBox")->setValue(10);
        // Keys typed into an empty capital edit give 6000.
        QTest::keyClicks(Find<QLineEdit>(&window, "capitalEdit"), "6000");
        // The plan summary and the next-bet line together, compared line by line with the tool
        // below.
        const QString summary =
            LabelText(&window, "planSummaryLabel") + '\n' + LabelText(&window, "nextBetLabel");
        QVERIFY(summary.contains("最终余额"));
        QVERIFY2(summary.contains("倍投前（2 倍）"), qPrintable(summary));
        QVERIFY2(summary.contains("本期该投（第 "), qPrintable(summary));
        auto* model = Find<QTableView>(&window, "periodTable")->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString multiple = model->index(row, PeriodTableModel::MultipleColumn).data().toString();
            QVERIFY2(multiple.isEmpty() || multiple.toLongLong() % 2 == 0, qPrintable(multiple));
        }

        // The plan options match what was set in the window: 倍数 2, 利润率 20, 止损 10, capital 6000.
        const QStringList plan{"--multiple",   "2",  "--plan",    "利润率:20",
                               "--stop-after", "10", "--capital", "6000"};
        const auto run = RunToolWith(QStringList{"backtest", "3x", "--settings", settings, "--periods", "200",
                                                 "--data-dir", app.dir.path()} +
                                     plan);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        // Each window line must appear as a whole line of the tool's output.
        for (const auto& line : summary.split('\n'))
            QVERIFY2(run.out.contains("\n" + line + "\n"), qPrintable(line + "\n" + run.out.right(600)));

        const QString path = app.dir.filePath("plan.csv");
        FixedFileChooser chooser(path);
        window.setFileChooser(&chooser);
        Click(&window, "exportButton");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList table;
        // Comment lines are dropped so only the header and rows are compared with the tool's --csv
        // output.
        for (const auto& line : QString::fromUtf8(file.readAll()).split('\n')) {
            if (!line.startsWith("# "))
                table << line;
        }
        const auto csv = RunToolWith(QStringList{"backtest", "3x", "--settings", settings, "--periods", "200",
                                                 "--data-dir", app.dir.path(), "--csv"} +
                                     plan);
        QCOMPARE(csv.exitCode, 0);
        // The join restores the closing newline, so the two texts match character for character.
        QCOMPARE(table.join('\n'), csv.out);
    }

    // A capital too small for a 利润率 plan: the chart marks the bust where the core says it came.
    void bustIsMarkedOnTheChart()
    {
        AppFixture app;
        StoreHistory(*app.services->configDb, MakeHistory(300, 5));
        BacktestWindow window(*app.services, backtest::MakerKind::ThreeStar);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.setSettingsJson(kFewBets);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Find<QSpinBox>(&window, "periodsBox")->setValue(200);
        QVERIFY(RunToEnd(&window));
        Click(&window, "planOn");
        SetPlan(&window, "利润率", "20");
        auto* capital = Find<QLineEdit>(&window, "capitalEdit");
        // Typed into an empty edit, the capital is 3000, too small for this plan.
        QTest::keyClicks(capital, "3000");
        betting::BettingPlan plan;
        plan.kind = betting::PlanKind::ProfitRate;
        plan.profitPercent = 20;
        plan.capital = 300000;
        const auto run = CorePlan(window, plan);
        // The core plan goes bust, and the chart's marker sits at the same period index.
        QVERIFY(run.summary.bustAt.has_value());
        auto* chart = Find<ProfitChart>(&window, "profitChart");
        QCOMPARE(chart->bustIndex(), run.summary.bustAt);
        const QString period =
            q(window.report()->periods[static_cast<std::size_t>(*run.summary.bustAt)].period);
        QCOMPARE(chart->bustLabel(), "爆仓 第 " + period + " 期");
        QVERIFY(LabelText(&window, "planSummaryLabel").contains(period));
        // The capital is not a sum: said, and no plan shown.
        QTest::keyClicks(capital, "y");
        QVERIFY(Find<QLabel>(&window, "planStatus")->isVisible());
        QVERIFY(!chart->bustIndex());
    }

    // "保存结果…" and "打开结果…": the opened result shows exactly what was saved, without a run,
    // and its plan can be changed on it.
    void savedResultOpensAsItWas()
    {
        AppFixture app;
        StoreHistory(*app.services->configDb, MakeHistory(300, 5));
        const QString path = app.dir.filePath("result.json");
        // One chooser answers both the save and the open with the same path.
        FixedFileChooser chooser(path);
        QStringList rows;
        QString summary, planSummary;
        {
            BacktestWindow window(*app.services, backtest::MakerKind::ThreeStar);
            window.setAttribute(Qt::WA_DeleteOnClose, false);
            window.setFileChooser(&chooser);
            window.setSettingsJson(kFewBets);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // Saving is off until there is a result.
            QVERIFY(!Find<QPushButton>(&window, "saveResultButton")->isEnabled());
            Find<QSpinBox>(&window, "periodsBox")->setValue(150);
            Find<QDoubleSpinBox>(&window, "costBox")->setValue(1.5);
            QVERIFY(RunToEnd(&window));
            Click(&window, "planOn");
            // 翻倍 3 is typed before switching to 利润率 15, so the saved file also keeps a number for
            // a kind not in use.
            SetPlan(&window, "翻倍", "3");
            SetPlan(&window, "利润率", "15");
            QTest::keyClicks(Find<QLineEdit>(&window, "capitalEdit"), "20000");
            Find<QSpinBox>(&window, "stopAfterBox")->setValue(6);
            Click(&window, "saveResultButton");
            QVERIFY(QFile::exists(path));
            auto* model = Find<QTableView>(&window, "periodTable")->model();
            // Every row as text, kept to compare with the opened result.
            for (int row = 0; row < model->rowCount(); ++row)
                rows << TableRow(model, row).join('|');
            summary = LabelText(&window, "summaryLabel");
            planSummary = LabelText(&window, "planSummaryLabel");
        }
        // Another history now: the opened result is the saved one, not a new run.
        StoreHistory(*app.services->configDb, MakeHistory(300, 9));
        BacktestWindow window(*app.services, backtest::MakerKind::ThreeStar);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.setFileChooser(&chooser);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // resultOpened is emitted for each open, refused ones included, which is why the count
        // climbs to 2 and 3 below.
        QSignalSpy opened(&window, &BacktestWindow::resultOpened);
        Click(&window, "openResultButton");
        QVERIFY(opened.wait(10000) || opened.size() == 1);
        QVERIFY(app.messages.messages().isEmpty());
        // Opening shows the result without running.
        QCOMPARE(window.runCount(), 0);
        auto* model = Find<QTableView>(&window, "periodTable")->model();
        QStringList shown;
        for (int row = 0; row < model->rowCount(); ++row)
            shown << TableRow(model, row).join('|');
        QCOMPARE(shown, rows);
        QCOMPARE(LabelText(&window, "summaryLabel"), summary);
        QCOMPARE(LabelText(&window, "planSummaryLabel"), planSummary);
        QCOMPARE(Find<QDoubleSpinBox>(&window, "costBox")->value(), 1.5);
        // The opened capital is shown with two decimals.
        QCOMPARE(Find<QLineEdit>(&window, "capitalEdit")->text(), QString("20000.00"));
        QVERIFY(Find<QPushButton>(&window, "exportButton")->isEnabled());
        // The number typed for 翻倍 came along.
        QCOMPARE(window.planChoice().values[static_cast<std::size_t>(betting::PlanKind::Doubling)],
                 std::string("3"));
        // The plan changes on the opened periods.
        Find<QSpinBox>(&window, "stopAfterBox")->setValue(3);
        QVERIFY(LabelText(&window, "planSummaryLabel") != planSummary);
        QCOMPARE(window.runCount(), 0);

        // A summary edited by hand is refused, the result shown stays.
        QFile edited(path);
        QVERIFY(edited.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(edited.readAll());
        edited.close();
        // The first "hits" count in the saved JSON is lowered by one, so the file no longer agrees
        // with itself.
        const QRegularExpression hits(QStringLiteral("\"hits\": (\\d+)"));
        const auto match = hits.match(text);
        QVERIFY(match.hasMatch());
        text.replace(match.capturedStart(), match.capturedLength(),
                     QStringLiteral("\"hits\": %1").arg(match.captured(1).toInt() - 1));
        QVERIFY(edited.open(QIODevice::WriteOnly | QIODevice::Truncate));
        edited.write(text.toUtf8());
        edited.close();
        Click(&window, "openResultButton");
        QVERIFY(opened.wait(10000) || opened.size() == 2);
        // One message ending in the core's tampered text, and the table still shows the earlier
        // rows.
        QCOMPARE(app.messages.messages().size(), 1);
        QVERIFY2(app.messages.last().text.endsWith(q(backtest::kMessageResultTampered)),
                 qPrintable(app.messages.last().text));
        QCOMPARE(model->rowCount(), rows.size());
        app.messages.clear();

        // A file that is no result: a message that names what is wrong, the result shown stays.
        QFile bad(path);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // request given as an array: the message names that field and says it must be an object.
        bad.write(R"({"qinglanBacktestResult": 1, "request": []})");
        bad.close();
        Click(&window, "openResultButton");
        QVERIFY(opened.wait(10000) || opened.size() == 3);
        QCOMPARE(app.messages.messages().size(), 1);
        QVERIFY2(app.messages.last().text.contains("request 应为对象"), qPrintable(app.messages.last().text));
        QCOMPARE(model->rowCount(), rows.size());
    }

    // A five-star run of 1000 periods, its result shown: the window never stands still for long.
    void staysResponsiveDuringAFiveStarRun()
    {
        AppFixture app;
        CopyFiveStarTable(app);
        // 1100 draws for 1000 five-star periods.
        StoreHistory(*app.services->configDb, MakeHistory(1100, 4));
        // The table is read once per program run; the first run reads it on the worker too.
        BacktestWindow window(*app.services, backtest::MakerKind::FiveStar);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.setSettingsJson(kFiveStar);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Find<QSpinBox>(&window, "periodsBox")->setValue(1000);
        EventLoopPause pause;
        pause.start();
        // A longer timeout than the default 30 seconds for the longer run.
        QVERIFY(RunToEnd(&window, 60000));
        QVERIFY(pause.finish());
        qInfo("longest pause %lld ms", pause.longestMs());
        QVERIFY2(pause.longestMs() <= kAnswerBudgetMs, qPrintable(QString::number(pause.longestMs())));
        // On failure the last message is printed as well, to show why the summary is not there.
        QVERIFY2(LabelText(&window, "summaryLabel").startsWith("回测 1000 期"),
                 qPrintable(LabelText(&window, "summaryLabel") + app.messages.last().text));
        // One chart point for each of the 1000 periods.
        QCOMPARE(Find<ProfitChart>(&window, "profitChart")->pointCount(), 1000);
    }
};

// The generated moc file is included because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestBacktestWindow)
#include "TestBacktestWindow.moc"
