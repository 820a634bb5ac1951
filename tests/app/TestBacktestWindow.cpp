#include "AppFixture.h"
#include "EventLoopPause.h"
#include "HistoryFixture.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "ToolRun.h"
#include "backtest/Backtest.h"
#include "backtest/BacktestWindow.h"
#include "backtest/ProfitChart.h"
#include "makers/ThreeStarMakerWindow.h"
#include "makers/FiveStarMakerWindow.h"
#include "makers/GroupSelectMakerWindow.h"
#include "makers/MakerSettingsJson.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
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
    const char* numbers[] = {"12345", "67890", "——", "11223", "45645", "98223", "05823"};
    std::vector<DrawRecord> day;
    for (int i = 0; i < 7; ++i)
        day.push_back({"2024-01-01", "24010100" + std::to_string(i + 1), numbers[i], i + 1});
    StoreHistory(*app.services->configDb, day);
}

std::vector<HistoryDraw> StoredHistory(AppFixture& app, int count)
{
    std::vector<HistoryDraw> history;
    for (auto& record : app.services->configDb->recentDraws(count))
        history.push_back({record.period, record.number});
    return history;
}

void CopyFiveStarTable(AppFixture& app)
{
    QFile::copy(QStringLiteral(QINGLAN_BUILD_DATA_DIR "/data.db"), app.dir.filePath(QStringLiteral("data.db")));
}

// The back-test window the maker's "回测…" opened.
BacktestWindow* OpenBacktest(QWidget* maker)
{
    Click(maker, "backtestButton");
    auto* window = maker->findChild<BacktestWindow*>();
    if (window == nullptr || !QTest::qWaitForWindowExposed(window))
        qFatal("the back-test window did not open");
    return window;
}

// Starts the run and waits for its end.
bool RunToEnd(BacktestWindow* window, int timeoutMs = 30000)
{
    QSignalSpy finished(window, &BacktestWindow::backtestFinished);
    Click(window, "startButton");
    return finished.wait(timeoutMs) || finished.size() == 1;
}

QStringList TableRow(QAbstractItemModel* model, int row)
{
    QStringList cells;
    for (int column = 0; column < model->columnCount(); ++column)
        cells << model->index(row, column).data().toString();
    return cells;
}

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

const char* kFiveStar = R"({"sums": [20, 21, 22, 23], "repeat": 2, "latestDraw": "05823", "spans": [0, 1]})";

} // namespace

class TestBacktestWindow : public QObject
{
    Q_OBJECT

private slots:
    // A filter set by a click in the three-star maker, "回测…", five periods: the table, the
    // summary, the filter table and the chart hold the figures worked out by hand.
    void showsTheFiguresOfTheRun()
    {
        AppFixture app;
        StoreHandMadeHistory(app);
        ThreeStarMakerWindow maker(*app.services);
        maker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&maker));
        Toggle(&maker, "sums", "x13");
        BacktestWindow* window = OpenBacktest(&maker);
        QCOMPARE(window->kind(), backtest::MakerKind::ThreeStar);
        Find<QSpinBox>(window, "periodsBox")->setValue(5);
        QVERIFY(RunToEnd(window));
        QVERIFY(app.messages.messages().isEmpty());

        // Sum 13 kills 75 of the thousand numbers, 05823's 823 among them.
        QCOMPARE(LabelText(window, "summaryLabel"),
                 QString("回测 4 期（要求 5 期，跳过 1 期，中断 0 期）\n"
                         "中 3 期，中奖率 75.00%，最长连中 3 期，最长连挂 1 期\n"
                         "平均每期 925.0 注，投入 7400 元，返奖 3000 元，盈亏 -4400 元，最大回撤 4400 元"));
        auto* table = Find<QTableView>(window, "periodTable");
        QAbstractItemModel* model = table->model();
        QCOMPARE(model->rowCount(), 5);
        QCOMPARE(TableRow(model, 0), (QStringList{"240101003", "——", "", "跳过", ""}));
        QCOMPARE(TableRow(model, 1), (QStringList{"240101004", "11223", "925", "中", ""}));
        QCOMPARE(TableRow(model, 4), (QStringList{"240101007", "05823", "925", "挂", "和值"}));
        QCOMPARE(model->index(1, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 140, 0));
        QCOMPARE(model->index(4, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(210, 0, 0));
        QCOMPARE(FilterRows(Find<QTableWidget>(window, "filterTable")), QStringList{"和值 1 25.00% 75.0"});
        QVERIFY(LabelText(window, "noteLabel").contains("过去的开奖不能预测下一期"));

        // The chart's running profit, with the tip of the newest period under the pointer.
        auto* chart = Find<ProfitChart>(window, "profitChart");
        QCOMPARE(chart->pointCount(), 5);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // The axes take their room once laid out, and the points move: the pointer follows them.
        const auto hover = [chart](QPoint at) {
            QTest::mouseMove(chart->viewport(), at);
            return ShownToolTip();
        };
        QTRY_COMPARE(hover(chart->pointPosition(4)), QString("第 240101007 期\n投注：925 注\n累计盈亏：-4400 元"));
        QTRY_COMPARE(hover(chart->pointPosition(0)), QString("第 240101003 期\n投注：未投注\n累计盈亏：0 元"));
        QTest::mouseMove(chart->viewport(), chart->pointPosition(0) + QPoint(0, -60));
        QTRY_COMPARE(ShownToolTip(), QString());
    }

    // With 按期提取 the recent box is filled again before each period; off, it stays as saved.
    void refillFollowsItsToggle_data()
    {
        QTest::addColumn<bool>("refill");
        QTest::addColumn<QString>("killers");
        QTest::addColumn<QString>("summaryLine");
        // 98223: its 223 was drawn in one of the two periods before it.
        QTest::newRow("on") << true << "近期开出号" << "中 2 期，中奖率 50.00%，最长连中 2 期，最长连挂 2 期";
        QTest::newRow("off") << false << "" << "中 3 期，中奖率 75.00%，最长连中 3 期，最长连挂 1 期";
    }
    void refillFollowsItsToggle()
    {
        QFETCH(bool, refill);
        QFETCH(QString, killers);
        QFETCH(QString, summaryLine);
        AppFixture app;
        StoreHandMadeHistory(app);
        BacktestWindow window(*app.services, backtest::MakerKind::ThreeStar);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.setSettingsJson(R"({"sums": [13], "refill": {"recent": {"periods": 2}}})");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Find<QSpinBox>(&window, "periodsBox")->setValue(5);
        auto* toggle = Find<QAbstractButton>(&window, "refill");
        QVERIFY(toggle->isChecked()); // on by default
        if (!refill)
            QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(RunToEnd(&window));
        QCOMPARE(LabelText(&window, "summaryLabel").split('\n').value(1), summaryLine);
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
        Toggle(&maker, "sums", "x13");
        auto* periods = Find<QLineEdit>(&maker, "periodText");
        periods->selectAll();
        QTest::keyClicks(periods, "2");
        Click(&maker, "recentOk");
        BacktestWindow* window = OpenBacktest(&maker);
        Find<QSpinBox>(window, "periodsBox")->setValue(5);
        QVERIFY(RunToEnd(window));
        QCOMPARE(LabelText(window, "summaryLabel").split('\n').value(1),
                 QString("中 2 期，中奖率 50.00%，最长连中 2 期，最长连挂 2 期"));
        QCOMPARE(TableRow(Find<QTableView>(window, "periodTable")->model(), 3),
                 (QStringList{"240101006", "98223", "923", "挂", "近期开出号"}));
    }

    // The window and qinglan-tool read the same settings file and show the same summary.
    void windowAndToolAgree()
    {
        AppFixture app;
        StoreHistory(*app.services->configDb, MakeHistory(400, 7));
        ThreeStarMakerWindow maker(*app.services);
        maker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&maker));
        Toggle(&maker, "sums", "x13");
        Toggle(&maker, "sums", "x14");
        Toggle(&maker, "spans", "x00");
        Toggle(&maker, "sizes", "dadada");
        const QString file = app.dir.filePath("three.json");
        FixedFileChooser chooser(file);
        maker.resultPanel()->setFileChooser(&chooser);
        Click(&maker, "savePresetButton");
        QVERIFY(QFile::exists(file));

        BacktestWindow* window = OpenBacktest(&maker);
        Find<QSpinBox>(window, "periodsBox")->setValue(300);
        Find<QSpinBox>(window, "multipleBox")->setValue(2);
        QVERIFY(RunToEnd(window));
        const QString summary = LabelText(window, "summaryLabel");
        QVERIFY2(summary.startsWith("回测 300 期"), qPrintable(summary));
        // The table opens at the newest period.
        auto* table = Find<QTableView>(window, "periodTable");
        const QModelIndex newest = table->model()->index(299, 0);
        QCOMPARE(newest.data().toString(), QString("161204040"));
        QTRY_VERIFY(table->viewport()->rect().contains(table->visualRect(newest)));

        const auto run = RunToolWith(
            {"backtest", "3x", "--settings", file, "--periods", "300", "--multiple", "2", "--data-dir", app.dir.path()});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("\n" + summary + "\n"), qPrintable(run.out.right(400)));
    }

    // With 按期提取 off, a box extracted from the newest draws makes the run say so above the
    // summary, in the tool's words; the extraction's positions stand beside the choice of positions.
    void hindsightAndExtractionLines()
    {
        AppFixture app;
        StoreHandMadeHistory(app);
        const char* json = R"({"sums": [13], "recent": "223 645", "refill": {"recent": {"periods": 2, "positions": "345"}}})";
        BacktestWindow window(*app.services, backtest::MakerKind::ThreeStar);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.setSettingsJson(json);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* hint = Find<QLabel>(&window, "extractionHint");
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->text(), QString("提取：近期开出号取自后三（2 期）"));
        for (const char* position : {"ge", "shi", "wan", "qian"})
            Toggle(&window, "positions", position);
        QCOMPARE(q(window.request().positions.text()), QString("123"));
        QCOMPARE(hint->text(), QString("提取：近期开出号取自后三（2 期）。回测的位数是前三"));
        for (const char* position : {"wan", "qian", "shi", "ge"})
            Toggle(&window, "positions", position);
        QCOMPARE(hint->text(), QString("提取：近期开出号取自后三（2 期）"));

        Find<QSpinBox>(&window, "periodsBox")->setValue(3);
        auto* hindsight = Find<QLabel>(&window, "hindsightLabel");
        QVERIFY(RunToEnd(&window));
        QVERIFY(!hindsight->isVisible());
        Click(&window, "refill");
        QVERIFY(RunToEnd(&window));
        QVERIFY(hindsight->isVisible());
        QCOMPARE(hindsight->text(), QString("按期提取已关闭：近期开出号取自被测的期，结果含事后信息"));

        const QString file = app.dir.filePath("three.json");
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::WriteOnly));
        saved.write(json);
        saved.close();
        const auto run = RunToolWith({"backtest", "3x", "--settings", file, "--periods", "3", "--no-refill",
                                      "--data-dir", app.dir.path()});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("\n" + hindsight->text() + "\n" + LabelText(&window, "summaryLabel") + "\n"),
                 qPrintable(run.out));
    }

    // The caps of the window's boxes are the back-test's own, the ones qinglan-tool checks.
    void boxesHoldTheCaps()
    {
        AppFixture app;
        BacktestWindow window(*app.services, backtest::MakerKind::GroupSelect);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(Find<QSpinBox>(&window, "periodsBox")->maximum(), backtest::kMostPeriods);
        QCOMPARE(Find<QDoubleSpinBox>(&window, "costBox")->maximum(), backtest::kMostCost);
        QCOMPARE(Find<QSpinBox>(&window, "multipleBox")->maximum(), backtest::kMostMultiple);
        QCOMPARE(Find<QDoubleSpinBox>(&window, "prizeBox")->maximum(), backtest::kMostPrize);
        QCOMPARE(Find<QDoubleSpinBox>(&window, "groupSixPrizeBox")->maximum(), backtest::kMostPrize);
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
        const std::string before = first->settingsJson();
        Toggle(&maker, "sums", "x07");
        first->hide();
        BacktestWindow* second = OpenBacktest(&maker);
        QCOMPARE(second, first);
        QCOMPARE(maker.findChildren<BacktestWindow*>().size(), 1);
        QVERIFY(second->isVisible());
        QVERIFY(second->settingsJson() != before);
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
        for (const char* kind : {"2x", "3x", "4x", "5x", "zx"})
            QTest::newRow(kind) << QString(kind);
    }
    void freshChoicesAreTheKindsDefaults()
    {
        QFETCH(QString, kind);
        AppFixture app;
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
        QCOMPARE(window.findChild<QDoubleSpinBox*>("groupSixPrizeBox") != nullptr, kind == "zx");
    }

    // The choices go to [Backtest] of settings.ini and come back in the next window.
    void choicesAreRemembered()
    {
        AppFixture app;
        {
            BacktestWindow window(*app.services, backtest::MakerKind::GroupSelect);
            window.setAttribute(Qt::WA_DeleteOnClose, false);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            Toggle(&window, "positions", "ge");
            Toggle(&window, "positions", "qian");
            Click(&window, "refill");
            Find<QSpinBox>(&window, "periodsBox")->setValue(300);
            Find<QDoubleSpinBox>(&window, "costBox")->setValue(1);
            Find<QSpinBox>(&window, "multipleBox")->setValue(3);
            Find<QDoubleSpinBox>(&window, "prizeBox")->setValue(300);
            Find<QDoubleSpinBox>(&window, "groupSixPrizeBox")->setValue(150);
        }
        app.settings->sync();
        QSettings ini(app.settings->fileName(), QSettings::IniFormat);
        ini.beginGroup("Backtest");
        QCOMPARE(ini.value("PositionsZx").toString(), QString("234"));
        QCOMPARE(ini.value("Periods").toInt(), 300);
        QCOMPARE(ini.value("Refill").toBool(), false);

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
        Toggle(&window, "positions", "ge");
        Click(&window, "startButton");
        QCOMPARE(app.messages.last().text, QString("三星回测请选择 3 个位数。"));
        QVERIFY(!window.isRunning());

        // Settings that stop generation give the maker's own message.
        Toggle(&window, "positions", "ge");
        StoreHandMadeHistory(app);
        app.messages.clear();
        window.setSettingsJson(R"({"compound": "12*34"})");
        QVERIFY(RunToEnd(&window));
        QCOMPARE(app.messages.messages().size(), 1);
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
        Find<QSpinBox>(&window, "periodsBox")->setValue(3);
        QVERIFY(RunToEnd(&window));
        const QString path = app.dir.filePath("result.csv");
        FixedFileChooser chooser(path);
        window.setFileChooser(&chooser);
        Click(&window, "exportButton");
        QVERIFY(chooser.lastSuggestion.endsWith(".csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), QString("period,draw,bets,hit,killers\n"
                                                            "240101005,45645,925,1,\n"
                                                            "240101006,98223,925,1,\n"
                                                            "240101007,05823,925,0,和值\n"));
        QVERIFY(app.messages.messages().isEmpty());
    }

    // 5000 five-star periods: "取消回测" ends the run soon, and the window runs the next one.
    void cancelStopsALongRun()
    {
        AppFixture app;
        CopyFiveStarTable(app);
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
        QSignalSpy finished(&window, &BacktestWindow::backtestFinished);
        // The start reads the 5000 periods' history; the window answers all the while.
        EventLoopPause pause;
        pause.start();
        Click(&window, "startButton");
        QVERIFY(window.isRunning());
        QVERIFY(cancel->isVisible());
        QVERIFY(!Find<QPushButton>(&window, "startButton")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(progress->isVisible() && progress->value() > 0, 20000);

        QTest::mouseClick(cancel, Qt::LeftButton);
        // However long the machine takes: the worker itself says it stopped at the cancel, short of
        // the periods asked (a run that went on to the end would hand back its report).
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 120000);
        QVERIFY(window.lastOutcome().cancelled);
        QVERIFY(!window.lastOutcome().report);
        QVERIFY2(window.lastOutcome().periodsDone < 5000, qPrintable(QString::number(window.lastOutcome().periodsDone)));
        QVERIFY(pause.finish());
        qInfo("longest pause %lld ms", pause.longestMs());
        QVERIFY2(pause.longestMs() <= kAnswerBudgetMs, qPrintable(QString::number(pause.longestMs())));
        QVERIFY(progress->value() < 5000);
        QCOMPARE(LabelText(&window, "summaryLabel"), q(backtest::kMessageBacktestCancelled));
        QVERIFY(app.messages.messages().isEmpty());
        QVERIFY(!cancel->isVisible());
        QVERIFY(!progress->isVisible());
        QCOMPARE(Find<QTableView>(&window, "periodTable")->model()->rowCount(), 0);

        // The window is ready for the next run.
        Find<QSpinBox>(&window, "periodsBox")->setValue(20);
        QVERIFY(RunToEnd(&window));
        QVERIFY(LabelText(&window, "summaryLabel").startsWith("回测 20 期"));
        QCOMPARE(Find<QTableView>(&window, "periodTable")->model()->rowCount(), 20);
    }

    // A five-star run of 1000 periods, its result shown: the window never stands still for long.
    void staysResponsiveDuringAFiveStarRun()
    {
        AppFixture app;
        CopyFiveStarTable(app);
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
        QVERIFY(RunToEnd(&window, 60000));
        QVERIFY(pause.finish());
        qInfo("longest pause %lld ms", pause.longestMs());
        QVERIFY2(pause.longestMs() <= kAnswerBudgetMs, qPrintable(QString::number(pause.longestMs())));
        QVERIFY2(LabelText(&window, "summaryLabel").startsWith("回测 1000 期"),
                 qPrintable(LabelText(&window, "summaryLabel") + app.messages.last().text));
        QCOMPARE(Find<ProfitChart>(&window, "profitChart")->pointCount(), 1000);
    }
};

QTEST_MAIN(TestBacktestWindow)
#include "TestBacktestWindow.moc"
