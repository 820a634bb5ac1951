/*
 * Checks the intersection, verification and draw statistics windows against the command-line tool
 * and the core functions, and checks that the main window opens them. Each test builds an
 * AppFixture, stores generated history where it needs some, and drives the window through its
 * children's object names. It then compares what the window shows with RunToolWith output, or with
 * BuildStatisticsRows and SummariseOmissions worked out on the same draws. Verification ends off
 * the test's call path, so those tests wait for verificationFinished before reading the box.
 */
#include "AppFixture.h"
#include "HistoryFixture.h"
#include "TestSupport.h"
#include "ToolRun.h"
#include "draws/DrawStatisticsWindow.h"
#include "draws/StatisticsGrid.h"
#include "lists/VerificationWindow.h"
#include "lists/IntersectionWindow.h"
#include "makers/Intersection.h"
#include "makers/Verification.h"
#include "plans/MainWindow.h"
#include "shell/ToggleButton.h"

#include <QBarSet>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace qinglan;
using namespace qinglan::app;

namespace {

// Takes up to count draws from the end of an oldest-first list and reverses them, so 240 stored
// draws with count 100 give the newest 100, newest first; a shorter list gives all of it.
std::vector<HistoryDraw> NewestFirst(const std::vector<DrawRecord>& oldestFirst, int count)
{
    std::vector<HistoryDraw> draws;
    for (auto it = oldestFirst.rbegin(); it != oldestFirst.rend() && int(draws.size()) < count; ++it)
        draws.push_back({it->period, it->number});
    return draws;
}

} // namespace

class TestAnalysisWindows : public QObject
{
    Q_OBJECT

private slots:
    void intersectionWindowAgreesWithTheTool()
    {
        AppFixture app;
        IntersectionWindow window(*app.services);
        window.show();
        QCOMPARE(window.windowTitle(), QString("青岚交集容错"));

        // Two hand-overs from the plan text fill sets 1 and 2; a typed third set.
        QVERIFY(window.placeInFirstEmptySet("  123 456 789 "));
        QVERIFY(window.placeInFirstEmptySet("456 789 012"));
        QCOMPARE(window.setEdit(0)->toPlainText(), QString("123 456 789"));
        QCOMPARE(Find<QLabel>(&window, "setCountLabel")->text(), QString("注数：3 注"));
        // The count label follows the set being edited: three lines typed into set 3 read as 3
        // bets.
        Click(&window, "dadi_3");
        window.setEdit(2)->setPlainText("789\n012\n345");
        QCOMPARE(Find<QLabel>(&window, "setCountLabel")->text(), QString("注数：3 注"));
        // These two toggles correspond to the tool's "--tolerance 0,1" below.
        Click(&window, "x00");
        Click(&window, "x01");
        Click(&window, "intersectButton");
        const QString result = Find<QPlainTextEdit>(&window, "resultEdit")->toPlainText();
        // 789 is in all three sets, 456 and 012 in two, 123 and 345 in one only; the kept ones
        // come out sorted.
        QCOMPARE(result, QString("012 456 789"));
        QCOMPARE(Find<QLabel>(&window, "resultCountLabel")->text(), QString("结果：3 注"));

        QTemporaryDir dir;
        QStringList args{"intersect", "--tolerance", "0,1"};
        for (int i = 0; i < 3; ++i)
            args << WriteFile(dir, QString("set%1").arg(i), window.setEdit(i)->toPlainText());
        // The tool prints the same entries followed by a newline.
        QCOMPARE(RunToolWith(args).out, result + "\n");

        // A hand-over while set 3 is active lands in the first empty set and leaves the tab alone.
        Click(&window, "dadi_1");
        // A set holding only a blank is not taken as empty, so the hand-over skips it and lands in
        // the fifth set.
        window.setEdit(3)->setPlainText(" ");
        QVERIFY(window.placeInFirstEmptySet("11 22"));
        QCOMPARE(window.setEdit(4)->toPlainText(), QString("11 22"));
        QCOMPARE(window.activeSet(), 0);
        QCOMPARE(Find<QLabel>(&window, "setCountLabel")->text(), QString("注数：2 注"));
        // Filling every remaining set leaves none empty, so the next hand-over is refused.
        for (int i = 5; i < kIntersectionSets; ++i)
            QVERIFY(window.placeInFirstEmptySet("33"));
        QVERIFY(!window.placeInFirstEmptySet("44"));

        // The messages leave the result alone.
        ActivateLink(Find<QLabel>(&window, "clearAllSetsLink"));
        // After clearing, only one set has content, which is too few to intersect.
        window.setEdit(0)->setPlainText("12 34");
        Click(&window, "intersectButton");
        QCOMPARE(app.messages.last().text, q(kTooFewSetsMessage));
        QCOMPARE(app.messages.last().title, QString("提示"));
        QCOMPARE(Find<QPlainTextEdit>(&window, "resultEdit")->toPlainText(), result);
    }

    void verificationWindowAgreesWithTheTool()
    {
        AppFixture app;
        const auto history = MakeHistory(1200, 7);
        StoreHistory(*app.services->configDb, history);
        VerificationWindow window(*app.services);
        window.show();
        QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

        // Commas, newlines and blanks all separate bets: 3 on the first line plus 7 on the second
        // make 10.
        Find<QPlainTextEdit>(&window, "betsEdit")->setPlainText("012,123 234\n345 456 567 678 789 890 901");
        QCOMPARE(Find<QLabel>(&window, "betsCountLabel")->text(), QString("待验证号码：10 注"));
        Click(&window, "bai"); // 十 个 remain
        Find<QComboBox>(&window, "periodsBox")->setCurrentText("1000期");
        QSignalSpy finished(&window, &VerificationWindow::verificationFinished);
        Click(&window, "verifyButton");
        // wait() only sees an emission that comes after it starts; the count covers a run that
        // already finished.
        QVERIFY(finished.wait(10000) || finished.count() == 1);
        const QString report = Find<QPlainTextEdit>(&window, "resultEdit")->toPlainText();
        // One report line per period, plus four more lines.
        QCOMPARE(report.count('\n'), 1000 + 4);

        QTemporaryDir dir;
        const QString bets = WriteFile(dir, "bets", Find<QPlainTextEdit>(&window, "betsEdit")->toPlainText());
        // Positions 4 and 5 are the tens and units left on after turning off the hundreds.
        const auto run = RunToolWith({"verify", "--positions", "45", "--periods", "1000", "--bets", bets,
                                      "--data-dir", app.dir.path()});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, report + "\n");

        // No position: the hint, and the box keeps the waiting text.
        for (const char* tag : {"shi", "ge"})
            Click(&window, tag);
        Click(&window, "verifyButton");
        QCOMPARE(app.messages.last().text, q(kNoPositionMessage));
        QCOMPARE(Find<QPlainTextEdit>(&window, "resultEdit")->toPlainText(), q(kVerifyingText));
    }

    void verificationOfAnEmptyHistory()
    {
        AppFixture app;
        VerificationWindow window(*app.services);
        window.show();
        Find<QPlainTextEdit>(&window, "betsEdit")->setPlainText("123");
        QSignalSpy finished(&window, &VerificationWindow::verificationFinished);
        Click(&window, "verifyButton");
        // With no stored draws the run still finishes, but with a message and no report.
        QVERIFY(finished.wait(10000) || finished.count() == 1);
        QCOMPARE(app.messages.last().text, q(kEmptyHistoryMessage));
        QCOMPARE(Find<QPlainTextEdit>(&window, "resultEdit")->toPlainText(), QString());
        // The button is enabled again after the failed run.
        QVERIFY(Find<QPushButton>(&window, "verifyButton")->isEnabled());
    }

    void statisticsWindowShowsTheCoreRows()
    {
        AppFixture app;
        const auto history = MakeHistory(240, 3);
        StoreHistory(*app.services->configDb, history);
        DrawStatisticsWindow window(*app.services);
        window.show();
        const auto& model = window.table();

        // Rows 0, 1, the first row of the last omissionWindow rows, and the last row are checked;
        // columns 10 to 19 hold digits 0 to 9 and are blank when a row has no omissions.
        const auto compare = [&](const StatisticsSettings& settings, int periods) {
            const auto rows = BuildStatisticsRows(NewestFirst(history, periods), settings);
            QCOMPARE(model.rowCount(), int(rows.size()));
            for (int r : {0, 1, int(rows.size()) - settings.omissionWindow, int(rows.size()) - 1}) {
                const auto& row = rows[std::size_t(r)];
                QCOMPARE(model.index(r, 0).data().toString(), q(row.period));
                QCOMPARE(model.index(r, 2).data().toString(), q(row.subNumber));
                QCOMPARE(model.index(r, 3).data().toString(), q(row.shape));
                QCOMPARE(model.index(r, 7).data().toString(), q(row.bigSmall));
                for (int d = 0; d < 10; ++d)
                    QCOMPARE(model.index(r, 10 + d).data().toString(),
                             row.hasOmissions ? QString::number(row.omissions[std::size_t(d)]) : QString());
            }
            const auto summary = SummariseOmissions(rows);
            QCOMPARE(window.currentBars()->count(), 10);
            for (int d = 0; d < 10; ++d) {
                QCOMPARE(window.currentBars()->at(d), double(summary.current[std::size_t(d)]));
                QCOMPARE(window.largestBars()->at(d), double(summary.largest[std::size_t(d)]));
            }
        };

        StatisticsSettings settings;
        // The window opens with default StatisticsSettings on positions 345 over 100 periods.
        settings.positions = PositionSet::parse("345").value();
        compare(settings, 100);

        Find<QComboBox>(&window, "omissionSourceBox")->setCurrentText("统计号");
        Find<QComboBox>(&window, "omissionWindowBox")->setCurrentText("30期");
        Find<QComboBox>(&window, "periodsBox")->setCurrentText("200期");
        // Turning wan on and bai off changes positions 345 into 145.
        Click(&window, "wan");
        Click(&window, "bai");
        settings.positions = PositionSet::parse("145").value();
        settings.omissionWindow = 30;
        settings.source = OmissionSource::SubNumber;
        compare(settings, 200);
        QCOMPARE(model.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 119, 17));
        QCOMPARE(model.index(0, 12).data(Qt::ForegroundRole).value<QColor>(), QColor(180, 180, 180));
    }

    void mainWindowOpensTheTools()
    {
        AppFixture app;
        MainWindow main(*app.services);
        main.show();
        // Opening the intersection window minimises the main window, and closing it restores the
        // main window.
        QVERIFY(qobject_cast<IntersectionWindow*>(main.openToolWindow(ToolWindow::Intersection)));
        QVERIFY(main.isMinimized());
        main.toolWindow(ToolWindow::Intersection)->close();
        QTRY_VERIFY(!main.isMinimized());
        QVERIFY(qobject_cast<DrawStatisticsWindow*>(main.openToolWindow(ToolWindow::DrawStatistics)));
        main.toolWindow(ToolWindow::DrawStatistics)->close();
        QTRY_VERIFY(!main.isMinimized());
        // The verification window leaves the main window as it was.
        QVERIFY(qobject_cast<VerificationWindow*>(main.openToolWindow(ToolWindow::Verification)));
        QVERIFY(!main.isMinimized());
    }
};

// Builds the full widget application, since these tests show windows.
QTEST_MAIN(TestAnalysisWindows)
#include "TestAnalysisWindows.moc"
