/*
 * Runs the qinglan-tool backtest command through RunToolWith against small histories stored in
 * temporary Config.db files, and compares its output text, CSV, exit codes and error lines. Most
 * tests store the same seven-draw history, then vary the settings JSON and options for cost,
 * multiple, prize, positions, refill and betting plans. Several tests recompute figures by hand in
 * comments, and one runs the core backtest and plan functions directly to check that the tool
 * prints the core's text. Failure rows check option validation: bad values exit with the bad-usage
 * code, print nothing to stdout and write a single error line.
 */
#include "HistoryFixture.h"
#include "TestSupport.h"
#include "ToolRun.h"
#include "backtest/Backtest.h"
#include "betting/BettingPlan.h"

#include <QTemporaryDir>

using namespace qinglan;
using namespace qinglan::tool;

namespace {

// The hand-made history of the core tests: 12345 67890 —— 11223 45645 98223 05823, oldest first.
void StoreHandMadeHistory(const QTemporaryDir& dir)
{
    // The third draw "——" has no number, so a backtest must skip that period rather than score it.
    const char* numbers[] = {"12345", "67890", "——", "11223", "45645", "98223", "05823"};
    std::vector<DrawRecord> day;
    for (int i = 0; i < 7; ++i)
        day.push_back({"2024-01-01", "24010100" + std::to_string(i + 1), numbers[i], i + 1});
    StoreHistory(s(dir.filePath("Config.db")), day);
}

// A sum of 13 with recent draws refilled from the two periods before each tested one.
const char* kThreeStar = R"({"sums": [13], "refill": {"recent": {"periods": 2}}})";

} // namespace

class TestBacktestCommand : public QObject
{
    Q_OBJECT

private slots:
    void linesSummaryAndFilters()
    {
        QTemporaryDir dir;
        StoreHandMadeHistory(dir);
        const auto run = RunToolWith({"backtest", "3x", "--settings", WriteFile(dir, "s.json", kThreeStar),
                                      "--periods", "5", "--data-dir", dir.path()});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, kExitOk);
        // Four periods are tested, with bets 924 + 924 + 923 + 923 = 3694 at 2 元, giving 7388 元.
        // Two hits at 1000 give 2000, a result of -5388. Each killing filter missed in one of the
        // four periods, giving 25.00%.
        QCOMPARE(run.out, QString("240101003 —— 跳过\n"
                                  "240101004 11223 924注 中\n"
                                  "240101005 45645 924注 中\n"
                                  "240101006 98223 923注 挂 误杀：近期开出号\n"
                                  "240101007 05823 923注 挂 误杀：和值\n"
                                  "\n"
                                  "回测 4 期（要求 5 期，跳过 1 期，中断 0 期）\n"
                                  "中 2 期，中奖率 50.00%，最长连中 2 期，最长连挂 2 期\n"
                                  "平均每期 923.5 注，投入 7388 元，返奖 2000 元，盈亏 -5388 元，最大回撤 5388 元\n"
                                  "\n"
                                  "过滤\t误杀期数\t误杀率\t平均杀号\n"
                                  "和值\t1\t25.00%\t75.0\n"
                                  "近期开出号\t1\t25.00%\t1.5\n"));
    }

    // Without refill the recent box stays empty as saved; cost, multiple and prize enter the money.
    void optionsAndCsv()
    {
        QTemporaryDir dir;
        StoreHandMadeHistory(dir);
        const auto run = RunToolWith({"backtest", "3x", "--settings", WriteFile(dir, "s.json", kThreeStar),
                                      "--periods", "3", "--no-refill", "--cost", "1", "--multiple", "3", "--prize",
                                      "980", "--positions", "234", "--csv", "--data-dir", dir.path()});
        QCOMPARE(run.exitCode, kExitOk);
        // 千百十 of 45645 564 (sum 15), of 98223 822 (12), of 05823 582 (15): no sum 13. After the five
        // columns each period's cost, return and balance at the 倍数: 925 bets of 1 元 × 3, 980 × 3 back.
        QCOMPARE(run.out, QString("period,draw,bets,hit,killers,cost,return,balance\n"
                                  "240101005,45645,925,1,,2775.00,2940.00,165.00\n"
                                  "240101006,98223,925,1,,2775.00,2940.00,330.00\n"
                                  "240101007,05823,925,1,,2775.00,2940.00,495.00\n"));
        const auto summary = RunToolWith({"backtest", "3x", "--settings", dir.filePath("s.json"), "--periods", "3",
                                          "--no-refill", "--cost", "1", "--multiple", "3", "--prize", "980",
                                          "--positions", "234", "--data-dir", dir.path()});
        // Three periods of 2775 give 8325 and three of 2940 give 8820. The balance never drops
        // below zero, so the drawdown is 0.
        QVERIFY(summary.out.contains("投入 8325 元，返奖 8820 元，盈亏 495 元，最大回撤 0 元"));
    }

    void groupSelectPrizes()
    {
        QTemporaryDir dir;
        StoreHandMadeHistory(dir);
        const auto run = RunToolWith({"backtest", "zx", "--settings", WriteFile(dir, "s.json", R"({"sums": [7]})"),
                                      "--periods", "4", "--prize", "300,150", "--data-dir", dir.path()});
        QCOMPARE(run.exitCode, kExitOk);
        // The two-value prize is accepted for group select, and the returns are paid from it.
        QVERIFY2(run.out.contains("返奖 300 元"), qPrintable(run.out));
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("draws");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        QTest::newRow("empty history") << QStringList{} << 0 << kExitFailed << q(backtest::kMessageNoHistoryToTest) + "\n";
        QTest::newRow("settings that stop") << QStringList{"--settings", "bad"} << 10 << kExitFailed
                                            << "杀复式数据格式不正确。\n";
        QTest::newRow("periods out of range") << QStringList{"--periods", "5001"} << 10 << kExitBadUsage << "";
        QTest::newRow("positions of another count") << QStringList{"--positions", "45"} << 10 << kExitBadUsage << "";
        QTest::newRow("group prize for three-star") << QStringList{"--prize", "320,160"} << 10 << kExitBadUsage << "";
        QTest::newRow("unknown option") << QStringList{"--explain"} << 10 << kExitBadUsage << "";
        // Numbers out of the window's caps are bad arguments, named with the option and its range.
        QTest::newRow("cost nan") << QStringList{"--cost", "nan"} << 10 << kExitBadUsage
                                  << "qinglan-tool: --cost：每注金额应在 0 到 1000000 之间，而不是 nan\n";
        QTest::newRow("cost inf") << QStringList{"--cost", "inf"} << 10 << kExitBadUsage << "";
        QTest::newRow("cost below 0") << QStringList{"--cost", "-1"} << 10 << kExitBadUsage << "";
        QTest::newRow("cost over the cap") << QStringList{"--cost", "1000001"} << 10 << kExitBadUsage << "";
        QTest::newRow("cost not a number") << QStringList{"--cost", "2元"} << 10 << kExitBadUsage << "";
        QTest::newRow("multiple over the cap") << QStringList{"--multiple", "100001"} << 10 << kExitBadUsage
                                               << "qinglan-tool: --multiple：倍数应在 1 到 100000 之间，而不是 100001\n";
        QTest::newRow("multiple 0") << QStringList{"--multiple", "0"} << 10 << kExitBadUsage << "";
        QTest::newRow("prize over the cap")
            << QStringList{"--prize", "1e12"} << 10 << kExitBadUsage
            << "qinglan-tool: --prize：奖金应在 0 到 1000000000 之间，而不是 1000000000000\n";
        QTest::newRow("prize nan") << QStringList{"--prize", "nan"} << 10 << kExitBadUsage << "";
        QTest::newRow("periods nan") << QStringList{"--periods", "nan"} << 10 << kExitBadUsage << "";
        QTest::newRow("unknown plan") << QStringList{"--plan", "倍投:2"} << 10 << kExitBadUsage << "";
        QTest::newRow("plan without value") << QStringList{"--plan"} << 10 << kExitBadUsage << "";
        QTest::newRow("capital below 0")
            << QStringList{"--plan", "翻倍:2", "--capital", "-5"} << 10 << kExitBadUsage << "";
        QTest::newRow("capital of three decimals")
            << QStringList{"--plan", "翻倍:2", "--capital", "1.005"} << 10 << kExitBadUsage << "";
        QTest::newRow("cap without plan") << QStringList{"--max-multiple", "8"} << 10 << kExitBadUsage << "";
        QTest::newRow("cap below the start")
            << QStringList{"--plan", "固定:3", "--max-multiple", "2"} << 10 << kExitBadUsage << "";
        // 固定:3 over --multiple 2 bets ×6 from the first step: a cap of 5 is below it.
        QTest::newRow("cap below the start at the multiple")
            << QStringList{"--plan", "固定:3", "--multiple", "2", "--max-multiple", "5"} << 10
            << kExitBadUsage << "qinglan-tool: --max-multiple：限倍应不低于第一期的倍数 6，而不是 5\n";
        QTest::newRow("stop after 0")
            << QStringList{"--plan", "翻倍:2", "--stop-after", "0"} << 10 << kExitBadUsage << "";
        // 923 bets of 2 元 against a prize of 1000: no multiple makes 10 %.
        QTest::newRow("unreachable rate") << QStringList{"--plan", "利润率:10"} << 10 << kExitFailed
                                          << q(betting::kMessageRateUnreachable) + "\n";
    }
    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, draws);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        QTemporaryDir dir;
        StoreHistory(s(dir.filePath("Config.db")), MakeHistory(draws));
        WriteFile(dir, "bad", R"({"compound": "12*34"})");
        // The base arguments are valid on their own, so each row's failure comes only from the
        // arguments it appends.
        QStringList all{"backtest", "3x", "--settings", WriteFile(dir, "s.json", kThreeStar), "--data-dir", dir.path()};
        for (const auto& arg : args)
            all << (arg == "bad" ? dir.filePath("bad") : arg); // a later option wins
        const auto run = RunToolWith(all);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY(run.out.isEmpty());
        // Rows with an empty message check only the exit code and the single line.
        if (!err.isEmpty())
            QCOMPARE(run.err, err);
        // Every failure writes exactly one line to stderr, whether or not its text is checked.
        QCOMPARE(run.err.count('\n'), 1);
    }

    // Either group prize out of the caps is a bad argument; the caps' edges run.
    void groupSelectPrizeCaps_data()
    {
        QTest::addColumn<QString>("prize");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("组三 nan") << "nan,160" << kExitBadUsage;
        QTest::newRow("组六 over the cap") << "320,1000000001" << kExitBadUsage;
        // Both prizes at the cap, with the largest multiple and cost, still complete, so the
        // extreme products are accepted.
        QTest::newRow("at the cap") << "1000000000,1000000000" << kExitOk;
    }
    void groupSelectPrizeCaps()
    {
        QFETCH(QString, prize);
        QFETCH(int, exitCode);
        QTemporaryDir dir;
        StoreHandMadeHistory(dir);
        const auto run = RunToolWith({"backtest", "zx", "--settings", WriteFile(dir, "s.json", "{}"),
                                      "--periods", "4", "--prize", prize, "--multiple", "100000", "--cost",
                                      "1000000", "--data-dir", dir.path()});
        QCOMPARE(run.exitCode, exitCode);
        // A rejected pair is named under --prize whichever of the two values is out of range.
        if (exitCode == kExitBadUsage)
            QVERIFY2(run.err.startsWith("qinglan-tool: --prize："),
                     qPrintable(run.err));
    }

    // With 按期提取 off, a box extracted from the newest draws is named in one line above the summary.
    void hindsightLineAboveTheSummary()
    {
        QTemporaryDir dir;
        StoreHandMadeHistory(dir);
        const QString settings = WriteFile(
            dir, "s.json", R"({"sums": [13], "recent": "223 645", "refill": {"recent": {"periods": 2}}})");
        const auto off = RunToolWith({"backtest", "3x", "--settings", settings, "--periods", "3",
                                      "--no-refill", "--data-dir", dir.path()});
        QCOMPARE(off.exitCode, kExitOk);
        // The note sits between the last period line and the summary, after a blank line.
        QVERIFY2(off.out.contains("240101007 05823 923注 挂 误杀：和值\n\n"
                                  "按期提取已关闭：近期开出号取自被测的期，结果含事后信息\n回测 3 期"),
                 qPrintable(off.out));
        const auto on = RunToolWith(
            {"backtest", "3x", "--settings", settings, "--periods", "3", "--data-dir", dir.path()});
        QCOMPARE(on.exitCode, kExitOk);
        // With refill on, the box is rebuilt from the periods before each draw, so no note is
        // printed.
        QVERIFY(!on.out.contains("按期提取已关闭"));
    }

    // --plan adds the plan's multiple and balance after the columns at multiple 1; the five columns
    // stay as they were.
    void planColumns()
    {
        QTemporaryDir dir;
        StoreHandMadeHistory(dir);
        const QStringList args{"backtest",  "3x", "--settings", WriteFile(dir, "s.json", kThreeStar),
                               "--periods", "5",  "--csv",      "--data-dir",
                               dir.path()};
        const auto plain = RunToolWith(args);
        const auto planned = RunToolWith(args + QStringList{"--plan", "翻倍:2", "--capital", "5000"});
        QCOMPARE(planned.err, QString());
        QCOMPARE(planned.exitCode, kExitOk);
        const QStringList plainLines = plain.out.split('\n');
        const QStringList lines = planned.out.split('\n');
        QCOMPARE(lines.size(), plainLines.size());
        QCOMPARE(lines[0], QString("period,draw,bets,hit,killers,cost,return,balance,multiple,plan_balance"));
        // Skips the header and the empty piece after the final newline; the first eight columns
        // must match the run without a plan.
        for (int i = 1; i + 1 < lines.size(); ++i)
            QCOMPARE(lines[i].section(',', 0, 7), plainLines[i]);
        // 924 bets of 2 元 at ×1, 1000 back on a hit, from 5000 元: the skipped period bets nothing.
        QCOMPARE(lines[1], QString("240101003,——,0,0,,0.00,0.00,0.00,0,5000.00"));
        QCOMPARE(lines[2], QString("240101004,11223,924,1,,1848.00,1000.00,-848.00,1,4152.00"));
        QCOMPARE(lines[3], QString("240101005,45645,924,1,,1848.00,1000.00,-1696.00,1,3304.00"));
        // Period 006 is a miss at ×1: 3304 - 923 * 2 = 1458.
        QCOMPARE(lines[4].section(',', 8), QString("1,1458.00"));
        // ×2 would cost 3692 元 with 1458 left: bust, nothing bet.
        QCOMPARE(lines[5].section(',', 8), QString("0,1458.00"));
    }

    // The tool's plan summary is the core's PlanSummaryText of the same history, with the figures at
    // multiple 1 and the note beside it.
    void planSummaryIsTheCoreText()
    {
        QTemporaryDir dir;
        StoreHandMadeHistory(dir);
        const auto run =
            RunToolWith({"backtest", "3x", "--settings", WriteFile(dir, "s.json", kThreeStar), "--periods",
                         "5", "--prize", "5000", "--plan", "利润率:20", "--max-multiple", "50",
                         "--stop-after", "3", "--capital", "10000", "--data-dir", dir.path()});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, kExitOk);

        auto request = backtest::DefaultRequest(backtest::MakerKind::ThreeStar);
        request.settingsJson = kThreeStar;
        request.periods = 5;
        request.prize = 5000;
        const std::vector<HistoryDraw> oldestFirst = {
            {"240101001", "12345"}, {"240101002", "67890"}, {"240101003", "——"},   {"240101004", "11223"},
            {"240101005", "45645"}, {"240101006", "98223"}, {"240101007", "05823"}};
        const auto report =
            backtest::RunBacktest(request, {oldestFirst.rbegin(), oldestFirst.rend()}, nullptr);
        QVERIFY(report.ok());
        auto plan = betting::ParsePlanText("利润率:20").value();
        plan.maxMultiple = 50;
        plan.stopAfter = 3;
        plan.capital = 1000000;
        const auto inputs = betting::PlanInputs(request, *report);
        const auto core = betting::RunPlan(plan, inputs);
        QVERIFY(core.ok());
        const QString summary = q(betting::PlanSummaryText(core->summary, inputs));
        // 本期该投 follows the summary: the period after the newest stored draw.
        QVERIFY(core->next.bets);
        // The next period follows the newest stored draw, 240101007.
        QCOMPARE(q(core->next.period), QString("240101008"));
        QVERIFY2(
            run.out.contains("\n倍投 利润率:20\n" + summary + q(betting::NextBetText(core->next)) + "\n"),
            qPrintable(run.out));
        QVERIFY(run.out.contains(q(betting::HonestFiguresText(betting::HonestFiguresOf(inputs, 1)))));
        // The last tested period line carries the multiple of the core plan's last period.
        QVERIFY(run.out.contains("240101007 05823 923注 挂 误杀：和值  ×" +
                                 QString::number(core->periods.back().multiple) + " 余额 "));
        QVERIFY(run.out.contains(q(betting::kPlanHonestNote)));
    }

    // --multiple multiplies the plan: 固定:3 over ×2 bets ×6 and spends twice what it does over ×1;
    // the plain figures beside it are those at ×2, named so.
    void multipleMultipliesThePlan()
    {
        QTemporaryDir dir;
        StoreHandMadeHistory(dir);
        const QStringList args{"backtest",   "3x",      "--settings", WriteFile(dir, "s.json", kThreeStar),
                               "--periods",  "5",       "--plan",     "固定:3",
                               "--data-dir", dir.path()};
        const auto once = RunToolWith(args);
        const auto twice = RunToolWith(args + QStringList{"--multiple", "2"});
        QCOMPARE(twice.exitCode, kExitOk);
        // 924 bets of 2 元: ×3 costs 5544 元, ×6 11088 元.
        QVERIFY2(once.out.contains("240101004 11223 924注 中  ×3 余额 "), qPrintable(once.out));
        QVERIFY2(twice.out.contains("240101004 11223 924注 中  ×6 余额 "), qPrintable(twice.out));
        // Four periods of 3694 bets at 2 元 ×3 give 22164, and at ×6 give 44328.
        QVERIFY2(once.out.contains("总投入 22164.00元"), qPrintable(once.out));
        QVERIFY2(twice.out.contains("总投入 44328.00元"), qPrintable(twice.out));
        // Before the plan, the result at ×1 is the -5388 of the plain run, and at ×2 it doubles to
        // -10776.
        QVERIFY2(once.out.contains("倍投前（1 倍）：盈亏 -5388.00元"), qPrintable(once.out));
        QVERIFY2(twice.out.contains("倍投前（2 倍）：盈亏 -10776.00元"), qPrintable(twice.out));
    }

    void withoutHistoryDatabase()
    {
        QTemporaryDir dir;
        // The data directory does not exist, so no Config.db can be opened.
        const auto run = RunToolWith({"backtest", "2x", "--settings", WriteFile(dir, "s.json", "{}"), "--data-dir",
                                      dir.filePath("nothing")});
        QCOMPARE(run.exitCode, kExitFailed);
        // The error names the missing history file.
        QVERIFY(run.err.contains("Config.db"));
    }
};

QTEST_APPLESS_MAIN(TestBacktestCommand)
#include "TestBacktestCommand.moc"
