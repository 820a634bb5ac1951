/*
 * Drives the tool's plan-table command. Bets times cost gives each step's cost at multiple 1, the
 * plan chooses each step's multiple, and the table shows cost, running total, return, profit and
 * rate, as CSV with --csv or as text otherwise. A --max-multiple cap cuts the table short with a
 * note, and a plan that cannot reach its rate fails. Bad options exit with the bad-usage code and
 * one stderr line prefixed "qinglan-tool: ".
 */
#include "TestSupport.h"
#include "ToolRun.h"
#include "betting/BettingPlan.h"

using namespace qinglan;
using namespace qinglan::tool;

class TestPlanTableCommand : public QObject
{
    Q_OBJECT

private slots:
    // 10 bets of 2 元, 100 元 a hit, 10 %: the table worked by hand in the core's tests.
    void csvByteForByte()
    {
        const auto run = RunToolWith({"plan-table", "--bets", "10", "--cost", "2", "--prize", "100", "--plan",
                                      "利润率:10", "--steps", "10", "--csv"});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, kExitOk);
        // One step costs 10 × 2 = 20 at ×1, and rate is profit over total, so step 1 gives 80 / 20
        // = 400.00 and step 2 gives 60 / 40 = 150.00. At step 5, ×1 would return 100 on a total of
        // 100 with no profit. So the multiple rises to 2: total 120, return 200, profit 80, rate
        // 66.67.
        QCOMPARE(run.out, QString("step,multiple,cost,total,return,profit,rate\n"
                                  "1,1,20.00,20.00,100.00,80.00,400.00\n"
                                  "2,1,20.00,40.00,100.00,60.00,150.00\n"
                                  "3,1,20.00,60.00,100.00,40.00,66.67\n"
                                  "4,1,20.00,80.00,100.00,20.00,25.00\n"
                                  "5,2,40.00,120.00,200.00,80.00,66.67\n"
                                  "6,2,40.00,160.00,200.00,40.00,25.00\n"
                                  "7,3,60.00,220.00,300.00,80.00,36.36\n"
                                  "8,4,80.00,300.00,400.00,100.00,33.33\n"
                                  "9,5,100.00,400.00,500.00,100.00,25.00\n"
                                  "10,6,120.00,520.00,600.00,80.00,15.38\n"));
    }

    void textWithTotalAndCap()
    {
        const auto run = RunToolWith({"plan-table", "--bets", "5", "--cost", "1.5", "--prize", "100",
                                      "--plan", "翻倍：2", "--steps", "6", "--max-multiple", "8"});
        QCOMPARE(run.exitCode, kExitOk);
        // 7.50 × (1 + 2 + 4 + 8); the fifth step would be 16.
        QVERIFY2(run.out.contains("全部不中共投入 112.50元\n第 5 步的倍数 16 超过限倍 8"),
                 qPrintable(run.out));
        // Without --csv, the table is text with Chinese headings.
        QVERIFY2(run.out.startsWith("步  倍数"), qPrintable(run.out));
    }

    // --multiple is the starting multiple every step's is times: 翻倍:2 from ×3 bets 3, 6, 12.
    void startingMultiple()
    {
        const auto run = RunToolWith({"plan-table", "--bets", "10", "--cost", "2", "--prize", "100", "--plan",
                                      "翻倍:2", "--steps", "3", "--multiple", "3", "--csv"});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, kExitOk);
        // Step 2 costs 6 × 20 = 120 on a total of 180, returns 600 and profits 420, so its rate is
        // 420 / 180 = 233.33.
        QCOMPARE(run.out, QString("step,multiple,cost,total,return,profit,rate\n"
                                  "1,3,60.00,60.00,300.00,240.00,400.00\n"
                                  "2,6,120.00,180.00,600.00,420.00,233.33\n"
                                  "3,12,240.00,420.00,1200.00,780.00,185.71\n"));
    }

    // A table the multiple cap cuts short says so: in the CSV as a comment line where its rows end
    // and on stderr; a table of no step at all shows no total of nothing and fails.
    void cutShort_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("reason");
        const QString header = "step,multiple,cost,total,return,profit,rate\n";
        const QString capped = "第 4 步的倍数 8 超过限倍 4，计划表到此为止。";
        const QString none = "第 1 步的倍数将超过 1000000000 倍，计划表一步也排不出。";
        const QStringList capArgs{"--plan", "翻倍:2", "--steps", "6", "--max-multiple", "4", "--csv"};
        const QStringList noneArgs{"--plan", "固定:2", "--multiple", "1000000000"};
        // Doubling gives 1, 2 and 4; the fourth step's 8 is over the cap, so there are three rows
        // and then the note.
        QTest::newRow("capped, csv") << capArgs << int(kExitOk)
                                     << header + "1,1,20.00,20.00,100.00,80.00,400.00\n"
                                                 "2,2,40.00,60.00,200.00,140.00,233.33\n"
                                                 "3,4,80.00,140.00,400.00,260.00,185.71\n"
                                                 "# " + capped + "\n"
                                     << capped;
        // With no step, the CSV still has its header and the note, but the command fails.
        QTest::newRow("no step, csv") << noneArgs + QStringList{"--csv"} << int(kExitFailed)
                                      << header + "# " + none + "\n" << none;
        // As text, no step writes nothing to stdout.
        QTest::newRow("no step, text") << noneArgs << int(kExitFailed) << QString() << none;
    }
    void cutShort()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, reason);
        const auto run =
            RunToolWith(QStringList{"plan-table", "--bets", "10", "--cost", "2", "--prize", "100"} + args);
        QCOMPARE(run.out, out);
        // The reason also goes to stderr, with the tool's prefix.
        QCOMPARE(run.err, "qinglan-tool: " + reason + "\n");
        QCOMPARE(run.exitCode, exitCode);
    }

    void unreachableRate()
    {
        // 100 · 22 = 110 · 20: a hit never pays 10 % over its own bets.
        const auto run = RunToolWith(
            {"plan-table", "--bets", "10", "--cost", "2", "--prize", "22", "--plan", "利润率:10", "--csv"});
        QCOMPARE(run.exitCode, kExitFailed);
        QCOMPARE(run.out, QString());
        // The message comes from the betting core's constant, with nothing added.
        QCOMPARE(run.err, q(betting::kMessageRateUnreachable) + "\n");
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no plan") << QStringList{"--prize", "100"};
        QTest::newRow("no prize") << QStringList{"--plan", "翻倍:2"};
        // Only known plan names are taken.
        QTest::newRow("unknown plan") << QStringList{"--prize", "100", "--plan", "倍投:2"};
        QTest::newRow("rate too high") << QStringList{"--prize", "100", "--plan", "利润率:10001"};
        QTest::newRow("no steps") << QStringList{"--prize", "100", "--plan", "翻倍:2", "--steps", "0"};
        QTest::newRow("too many steps")
            << QStringList{"--prize", "100", "--plan", "翻倍:2", "--steps", "1001"};
        // Money amounts take at most two decimals.
        QTest::newRow("three decimals")
            << QStringList{"--prize", "100", "--plan", "翻倍:2", "--cost", "2.001"};
        QTest::newRow("free bets") << QStringList{"--prize", "100", "--plan", "翻倍:2", "--cost", "0"};
        QTest::newRow("negative prize") << QStringList{"--prize", "-1", "--plan", "翻倍:2"};
        QTest::newRow("bets not a number")
            << QStringList{"--prize", "100", "--plan", "翻倍:2", "--bets", "x"};
        QTest::newRow("no bets") << QStringList{"--prize", "100", "--plan", "翻倍:2", "--bets", "0"};
        QTest::newRow("cap of 0") << QStringList{"--prize", "100", "--plan", "翻倍:2", "--max-multiple", "0"};
        // A cap below the plan's starting multiple is refused.
        QTest::newRow("cap below the start")
            << QStringList{"--prize", "100", "--plan", "固定:3", "--max-multiple", "2"};
        // plan-table does not take --capital.
        QTest::newRow("capital") << QStringList{"--prize", "100", "--plan", "翻倍:2", "--capital", "100"};
        QTest::newRow("unknown option") << QStringList{"--prize", "100", "--plan", "翻倍:2", "--explain"};
        QTest::newRow("missing value") << QStringList{"--prize", "100", "--plan"};
        // Multiples and bet counts must be positive.
        QTest::newRow("multiple 0") << QStringList{"--prize", "100", "--plan", "翻倍:2", "--multiple", "0"};
        QTest::newRow("multiple not a number")
            << QStringList{"--prize", "100", "--plan", "翻倍:2", "--multiple", "x"};
    }
    void badArguments()
    {
        QFETCH(QStringList, args);
        const auto run = RunToolWith(QStringList{"plan-table"} + args);
        QCOMPARE(run.exitCode, kExitBadUsage);
        QCOMPARE(run.out, QString());
        // Every usage error is one line with the tool's prefix, and stdout stays empty.
        QVERIFY2(run.err.startsWith("qinglan-tool: "), qPrintable(run.err));
        QCOMPARE(run.err.count('\n'), 1);
    }
};

QTEST_APPLESS_MAIN(TestPlanTableCommand)
#include "TestPlanTableCommand.moc"
