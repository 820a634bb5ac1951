/*
 * Checks the betting-plan arithmetic, where all money is held as integer fen, 100 to the 元
 * (YuanText(1250) gives "12.50"). Inputs turns a letter pattern into a history of PlanInput rows,
 * and Plan parses a plan text and adds the cap, stop-loss, capital and base multiple. Each test
 * feeds RunPlan or BuildPlanTable and compares the rows, the summary or the rendered text with
 * figures worked by hand. Most tests share one example: 10 bets of 2 元 (2000 fen) a period and 100
 * 元 (10000 fen) per hit at multiple 1. Money text, plan parsing and checks, overflow stops,
 * PlanInputs from a back-test report and the honest figures at multiple 1 are covered too.
 */
#include "TestSupport.h"
#include "backtest/Backtest.h"
#include "betting/BettingPlan.h"

#include <algorithm>
#include <limits>

using namespace qinglan;
using namespace qinglan::betting;

namespace {

// A history written as letters, oldest first: H a hit, M a miss, . a period the back-test did not
// test. Every tested period costs cost and a hit pays prize, both at multiple 1.
std::vector<PlanInput> Inputs(const QString& pattern, Fen cost, Fen prize, int firstPeriod = 240101001)
{
    // Period names come from adding the index to firstPeriod, so 240101001 with "MM" gives
    // "240101001" and "240101002". Untested periods carry neither cost nor prize, so no plan can
    // spend or win on them.
    std::vector<PlanInput> inputs;
    for (int i = 0; i < pattern.size(); ++i) {
        PlanInput input;
        input.period = std::to_string(firstPeriod + i);
        input.tested = pattern[i] != '.';
        input.hit = pattern[i] == 'H';
        input.cost = input.tested ? cost : 0;
        input.prize = input.tested ? prize : 0;
        inputs.push_back(input);
    }
    return inputs;
}

// Splits a comma list into integers. Empty parts are skipped and a part that is not a number reads
// as 0, so an empty list gives no numbers.
std::vector<std::int64_t> Numbers(const QString& list)
{
    std::vector<std::int64_t> numbers;
    for (const auto& part : list.split(',', Qt::SkipEmptyParts))
        numbers.push_back(part.toLongLong());
    return numbers;
}

// Reads one letter of runPlan_data's ends column; '-' and any other letter mean no cycle closed on
// that period.
CycleEnd EndOf(QChar letter)
{
    switch (letter.toLatin1()) {
    case 'W':
        return CycleEnd::Won;
    case 'S':
        return CycleEnd::StopLoss;
    case 'C':
        return CycleEnd::Capped;
    case 'L':
        return CycleEnd::ListEnd;
    default:
        return CycleEnd::None;
    }
}

// Parses a fixed test row, so a refused text aborts the whole run with qFatal. A maxMultiple or
// stopAfter of 0 means no cap or no stop-loss, and capital is set only when not negative, so −1
// leaves it unset.
BettingPlan Plan(const QString& text, std::int64_t maxMultiple = 0, int stopAfter = 0, Fen capital = -1,
                 std::int64_t baseMultiple = 1)
{
    auto plan = ParsePlanText(s(text));
    if (!plan)
        qFatal("bad plan %s", qPrintable(text));
    BettingPlan result = plan.value();
    result.maxMultiple = maxMultiple;
    result.stopAfter = stopAfter;
    if (capital >= 0)
        result.capital = capital;
    result.baseMultiple = baseMultiple;
    return result;
}

// The deepest the balance goes once a period's bets are paid, read off the rows.
Fen DeepestBalance(const PlanRun& run, Fen start)
{
    // A period's low point is the balance before it minus what it spends, taken before its return
    // comes in; the result is relative to start and never positive. For 翻倍:2 over MMMMH from 0,
    // the lows are −20, −60, −140, −300 and −620 元, giving −62000 fen, the 资金需求 of the 爆仓 row.
    Fen before = start, deepest = start;
    for (const auto& period : run.periods) {
        deepest = std::min(deepest, before - period.spent);
        before = period.balance;
    }
    return deepest - start;
}

// Ten bets of 2 元 and a hit paying 100 元: the example of the plan tables below.
constexpr Fen kCost = 2000;
constexpr Fen kPrize = 10000;

} // namespace

class TestBettingPlan : public QObject
{
    Q_OBJECT

private slots:
    void fenFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("fen"); // -1: refused
        QTest::newRow("decimals") << "12.5" << qint64(1250);
        QTest::newRow("two decimals") << "12.50" << qint64(1250);
        QTest::newRow("a fen") << "0.01" << qint64(1);
        QTest::newRow("whole") << "3" << qint64(300);
        QTest::newRow("zero") << "0" << qint64(0);
        // Sixteen whole digits plus two decimals is the longest text accepted: 999999999999999999
        // fen still fits int64, and a seventeenth digit is refused even without decimals.
        QTest::newRow("sixteen digits") << "9999999999999999.99" << qint64(999999999999999999);
        QTest::newRow("seventeen digits") << "12345678901234567" << qint64(-1);
        QTest::newRow("three decimals") << "1.234" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
        // No sign, exponent or blank is accepted, and a dot needs digits on both sides of it.
        QTest::newRow("sign") << "-1" << qint64(-1);
        QTest::newRow("plus") << "+1" << qint64(-1);
        QTest::newRow("dot only") << "." << qint64(-1);
        QTest::newRow("trailing dot") << "1." << qint64(-1);
        QTest::newRow("leading dot") << ".5" << qint64(-1);
        QTest::newRow("exponent") << "1e3" << qint64(-1);
        QTest::newRow("blank") << " 1" << qint64(-1);
        QTest::newRow("two dots") << "1.2.3" << qint64(-1);
        QTest::newRow("letters") << "abc" << qint64(-1);
    }
    void fenFromText()
    {
        QFETCH(QString, text);
        QFETCH(qint64, fen);
        const auto read = FenFromText(s(text));
        // Whether a value was read must agree with the −1 mark; the value itself is compared only
        // when one was read.
        QCOMPARE(read.has_value(), fen >= 0);
        if (read)
            QCOMPARE(qint64(*read), fen);
    }

    void yuanText()
    {
        // Always two decimals, a sign only for negatives, and a leading 0 under one 元.
        QCOMPARE(q(YuanText(1250)), QString("12.50"));
        QCOMPARE(q(YuanText(-300)), QString("-3.00"));
        QCOMPARE(q(YuanText(5)), QString("0.05"));
        QCOMPARE(q(YuanText(-5)), QString("-0.05"));
        // The most negative int64 prints in full, so the text cannot come from negating the value.
        QCOMPARE(q(YuanText(std::numeric_limits<Fen>::min())), QString("-92233720368547758.08"));
        // Rounds to the nearest fen: 2.675 gives 268, 0.1 + 0.2 gives 30 despite its binary error,
        // and NaN gives 0.
        QCOMPARE(FenFromYuan(2.675), Fen(268));
        QCOMPARE(FenFromYuan(0.1 + 0.2), Fen(30));
        QCOMPARE(FenFromYuan(std::numeric_limits<double>::quiet_NaN()), Fen(0));
    }

    void parsePlanText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plan"); // as PlanText writes it back; empty: refused
        QTest::newRow("profit rate") << "利润率:20"
                                     << "利润率:20";
        QTest::newRow("no profit") << "利润率:0"
                                   << "利润率:0";
        QTest::newRow("doubling") << "翻倍:2"
                                  << "翻倍:2";
        // A full-width colon is accepted and written back as an ASCII colon.
        QTest::newRow("full-width colon") << "翻倍：3"
                                          << "翻倍:3";
        QTest::newRow("fixed") << "固定:3"
                               << "固定:3";
        QTest::newRow("custom") << "自定义:1,2,4,8"
                                << "自定义:1,2,4,8";
        // Full-width commas and a blank after them are accepted, and the list is written back in
        // its plain form.
        QTest::newRow("full-width commas") << "自定义：1，2， 4"
                                           << "自定义:1,2,4";
        QTest::newRow("no colon") << "利润率"
                                  << "";
        QTest::newRow("no value") << "利润率:"
                                  << "";
        // 利润率 accepts 0 but nothing below it, and 10001 is refused.
        QTest::newRow("rate below zero") << "利润率:-5"
                                         << "";
        QTest::newRow("rate too high") << "利润率:10001"
                                       << "";
        QTest::newRow("factor zero") << "翻倍:0"
                                     << "";
        // Doubling factors must be whole numbers of at least 1.
        QTest::newRow("factor not whole") << "翻倍:1.5"
                                          << "";
        QTest::newRow("fixed zero") << "固定:0"
                                    << "";
        QTest::newRow("fixed too large") << "固定:1000000001"
                                         << "";
        // An empty entry between commas refuses the whole list rather than being skipped.
        QTest::newRow("empty entry") << "自定义:1,,2"
                                     << "";
        QTest::newRow("zero entry") << "自定义:1,0"
                                    << "";
        QTest::newRow("empty list") << "自定义:"
                                    << "";
        QTest::newRow("unknown kind") << "倍投:2"
                                      << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void parsePlanText()
    {
        QFETCH(QString, text);
        QFETCH(QString, plan);
        const auto parsed = ParsePlanText(s(text));
        QCOMPARE(parsed.ok(), !plan.isEmpty());
        // A parsed plan must write back in its normal form; a refused text must still carry a
        // message.
        if (parsed)
            QCOMPARE(q(PlanText(*parsed)), plan);
        else
            QVERIFY(!parsed.error().message.empty());
    }

    void customListIsBounded()
    {
        QStringList many;
        // i runs from 0 to the bound inclusive, so the list has kMostCustomSteps + 1 entries and
        // is refused.
        for (int i = 0; i <= kMostCustomSteps; ++i)
            many << "1";
        QVERIFY(!ParsePlanText(s("自定义:" + many.join(','))).ok());
        // Dropping one entry leaves exactly kMostCustomSteps, which is accepted, so the bound is
        // inclusive.
        many.removeLast();
        QVERIFY(ParsePlanText(s("自定义:" + many.join(','))).ok());
    }

    void checkPlan_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<qint64>("maxMultiple");
        QTest::addColumn<int>("stopAfter");
        QTest::addColumn<qint64>("capital");
        QTest::addColumn<QString>("field"); // empty when the plan is fine
        QTest::newRow("plain") << "翻倍:2" << qint64(0) << 0 << qint64(-1) << "";
        // A cap equal to the starting multiple is allowed; one below it is refused with the field
        // max-multiple.
        QTest::newRow("cap at the start") << "固定:3" << qint64(3) << 0 << qint64(-1) << "";
        QTest::newRow("cap below the start") << "固定:3" << qint64(2) << 0 << qint64(-1) << "max-multiple";
        // For a custom list, the cap is held against the list's first entry.
        QTest::newRow("cap below the list's first") << "自定义:5,10" << qint64(4) << 0 << qint64(-1) << "max-multiple";
        QTest::newRow("negative cap") << "翻倍:2" << qint64(-1) << 0 << qint64(-1) << "max-multiple";
        QTest::newRow("negative stop") << "翻倍:2" << qint64(0) << -1 << qint64(-1) << "stop-after";
    }
    void checkPlan()
    {
        QFETCH(QString, plan);
        QFETCH(qint64, maxMultiple);
        QFETCH(int, stopAfter);
        QFETCH(qint64, capital);
        QFETCH(QString, field);
        const BettingPlan checked = Plan(plan, maxMultiple, stopAfter, capital);
        const auto problem = CheckPlan(checked);
        QCOMPARE(problem ? q(problem->field) : QString(), field);
        // RunPlan refuses exactly the plans CheckPlan flags, tried here over a two-period history.
        QCOMPARE(RunPlan(checked, Inputs("MH", kCost, kPrize)).ok(), field.isEmpty());
    }

    // Each row worked by hand: 2 元 × 10 bets (20.00) per period, 100.00 per hit at multiple 1.
    void runPlan_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<qint64>("maxMultiple");
        QTest::addColumn<int>("stopAfter");
        QTest::addColumn<qint64>("capital"); // -1: none
        QTest::addColumn<QString>("pattern");
        // The multiple bet in each period: 0 where the period is untested or comes after a bust.
        QTest::addColumn<QString>("multiples");
        // The position in the current cycle, 1 at its start and 0 where nothing is bet.
        QTest::addColumn<QString>("steps");
        // The balance in fen after each period, starting from the capital, or from 0 when there is
        // none.
        QTest::addColumn<QString>("balances");
        // One letter per period saying how a cycle closed on it, read by EndOf.
        QTest::addColumn<QString>("ends");
        // final balance, spent, returned, cycles, won, 止损, 限倍, list ends, longest miss run and its
        // multiple, 最大回撤, 资金需求, bust period (-1: none)
        QTest::addColumn<QString>("summary");

        // 3 × 20 = 60 each period; the hit returns 300; the untested period bets nothing.
        QTest::newRow("固定") << "固定:3" << qint64(0) << 0 << qint64(-1) << "MHM.M"
                              << "3,3,3,0,3"
                              << "1,2,1,0,2"
                              << "-6000,18000,12000,12000,6000"
                              << "-W---"
                              << "6000,24000,30000,2,1,0,0,0,2,3,12000,12000,-1";
        // 1, 2, 4, 8 (hit: 800 back), then 1 again; spent 20+40+80+160+20 = 320.
        QTest::newRow("翻倍") << "翻倍:2" << qint64(0) << 0 << qint64(-1) << "MMMHM"
                              << "1,2,4,8,1"
                              << "1,2,3,4,1"
                              << "-2000,-6000,-14000,50000,48000"
                              << "---W-"
                              << "48000,32000,80000,2,1,0,0,0,3,4,14000,30000,-1";
        // ×3: 1, 3, 9 (hit: 900 back).
        QTest::newRow("翻倍 ×3") << "翻倍:3" << qint64(0) << 0 << qint64(-1) << "MMH"
                                 << "1,3,9"
                                 << "1,2,3"
                                 << "-2000,-8000,64000"
                                 << "--W"
                                 << "64000,26000,90000,1,1,0,0,0,2,3,8000,26000,-1";
        // 利润率 10 %: m ≥ ceil(110·S / (100·100 − 110·20)) = ceil(110·S / 7800) in 元:
        // S = 0, 20, 40, 60 → 1; S = 80 → ceil(8800 / 7800) = 2: the hit pays 200 on 120 spent.
        QTest::newRow("利润率") << "利润率:10" << qint64(0) << 0 << qint64(-1) << "MMMMH"
                                << "1,1,1,1,2"
                                << "1,2,3,4,5"
                                << "-2000,-4000,-6000,-8000,8000"
                                << "----W"
                                << "8000,12000,20000,1,1,0,0,0,4,1,8000,12000,-1";
        // The list 1, 2, 4 runs out after three misses; the next cycle hits at its second step.
        QTest::newRow("自定义") << "自定义:1,2,4" << qint64(0) << 0 << qint64(-1) << "MMMMH"
                                << "1,2,4,1,2"
                                << "1,2,3,1,2"
                                << "-2000,-6000,-14000,-16000,0"
                                << "--L-W"
                                << "0,20000,20000,2,1,0,0,1,4,4,16000,20000,-1";
        // 限倍 4: the step after 4 would be 8, so the cycle is given up on the row of the 4 and the
        // fourth period starts again at 1.
        QTest::newRow("限倍") << "翻倍:2" << qint64(4) << 0 << qint64(-1) << "MMMMMH"
                              << "1,2,4,1,2,4"
                              << "1,2,3,1,2,3"
                              << "-2000,-6000,-14000,-16000,-20000,12000"
                              << "--C--W"
                              << "12000,28000,40000,2,1,0,1,0,5,4,20000,28000,-1";
        // 止损 after two misses: 1, 2, then 1, 2 (hit: 200 back).
        QTest::newRow("止损") << "翻倍:2" << qint64(0) << 2 << qint64(-1) << "MMMH"
                              << "1,2,1,2"
                              << "1,2,1,2"
                              << "-2000,-6000,-8000,8000"
                              << "-S-W"
                              << "8000,12000,20000,2,1,1,0,0,3,2,8000,12000,-1";
        // An untested period in the middle of a cycle: the cycle waits, the doubling goes on after it.
        QTest::newRow("waits") << "翻倍:2" << qint64(0) << 0 << qint64(-1) << "M.MH"
                               << "1,0,2,4"
                               << "1,0,2,3"
                               << "-2000,-2000,-6000,26000"
                               << "---W"
                               << "26000,14000,40000,1,1,0,0,0,2,2,6000,14000,-1";
        // 100 元: 100 − 20 = 80, 80 − 40 = 40, then 80 is more than 40: bust at the third period.
        // 资金需求 covers the whole history as if no capital: 20+40+80+160+320 = 620 before the hit.
        QTest::newRow("爆仓") << "翻倍:2" << qint64(0) << 0 << qint64(10000) << "MMMMH"
                              << "1,2,0,0,0"
                              << "1,2,0,0,0"
                              << "8000,4000,4000,4000,4000"
                              << "-----"
                              << "4000,6000,0,1,0,0,0,0,2,2,6000,62000,2";
        // 140 元 pays the 80 exactly (balance 0) and goes bust at the 160.
        QTest::newRow("爆仓 at zero") << "翻倍:2" << qint64(0) << 0 << qint64(14000) << "MMMMH"
                                      << "1,2,4,0,0"
                                      << "1,2,3,0,0"
                                      << "12000,8000,0,0,0"
                                      << "-----"
                                      << "0,14000,0,1,0,0,0,0,3,4,14000,62000,3";
        // Enough capital: the same rows as without, the balance raised by the capital.
        QTest::newRow("capital enough") << "翻倍:2" << qint64(0) << 0 << qint64(62000) << "MMMMH"
                                        << "1,2,4,8,16"
                                        << "1,2,3,4,5"
                                        << "60000,56000,48000,32000,160000"
                                        << "----W"
                                        << "160000,62000,160000,1,1,0,0,0,4,8,30000,62000,-1";
    }
    void runPlan()
    {
        QFETCH(QString, plan);
        QFETCH(qint64, maxMultiple);
        QFETCH(int, stopAfter);
        QFETCH(qint64, capital);
        QFETCH(QString, pattern);
        QFETCH(QString, multiples);
        QFETCH(QString, steps);
        QFETCH(QString, balances);
        QFETCH(QString, ends);
        QFETCH(QString, summary);

        const auto inputs = Inputs(pattern, kCost, kPrize);
        const auto run = RunPlan(Plan(plan, maxMultiple, stopAfter, capital), inputs);
        QVERIFY2(run.ok(), run.ok() ? "" : run.error().message.c_str());
        const auto m = Numbers(multiples), step = Numbers(steps), balance = Numbers(balances);
        QCOMPARE(run->periods.size(), inputs.size());
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            PlanPeriod expected;
            expected.multiple = m[i];
            expected.spent = m[i] * inputs[i].cost;
            // For 固定:3 on MHM.M, the hit spends 6000 and returns 3 × 10000, taking the balance
            // from −6000 to 18000.
            expected.returned = inputs[i].hit ? m[i] * inputs[i].prize : 0;
            expected.balance = balance[i];
            expected.step = static_cast<int>(step[i]);
            expected.end = EndOf(ends[static_cast<int>(i)]);
            // == compares the whole row, so the failure message prints each member of the row
            // actually produced.
            if (!(run->periods[i] == expected))
                QFAIL(qPrintable(
                    QString("period %1: multiple %2 spent %3 returned %4 balance %5 step %6 end %7")
                        .arg(i)
                        .arg(run->periods[i].multiple)
                        .arg(run->periods[i].spent)
                        .arg(run->periods[i].returned)
                        .arg(run->periods[i].balance)
                        .arg(run->periods[i].step)
                        .arg(static_cast<int>(run->periods[i].end))));
        }
        QStringList fields = summary.split(',');
        // The bust period is taken off the end, because it is compared against an optional rather
        // than a number.
        const QString bust = fields.takeLast();
        const auto want = Numbers(fields.join(','));
        const PlanSummary& got = run->summary;
        const std::vector<std::int64_t> have = {got.finalBalance,    got.totalSpent,
                                                got.totalReturned,   got.cycles,
                                                got.cyclesWon,       got.cyclesStopLoss,
                                                got.cyclesCapped,    got.cyclesListEnd,
                                                got.longestMissRun,  got.longestMissRunMultiple,
                                                got.largestDrawdown, got.capitalNeeded};
        // The counts are compared first, so a summary column of the wrong length fails before the
        // loop reads past want.
        QCOMPARE(QString::number(have.size()), QString::number(want.size()));
        for (std::size_t i = 0; i < have.size(); ++i)
            QCOMPARE(qint64(have[i]), qint64(want[i]));
        QCOMPARE(got.bustAt.has_value(), bust != "-1");
        if (got.bustAt)
            QCOMPARE(QString::number(*got.bustAt), bust);
        // Without capital, the run must report a starting capital of 0.
        QCOMPARE(qint64(got.startingCapital), capital >= 0 ? capital : 0);
        // None of these rows overflows, so stoppedAt stays unset.
        QVERIFY(!got.stoppedAt);
        // The ratio is checked only when something was spent, so it always has a divisor to
        // compare against.
        if (got.totalSpent > 0)
            QCOMPARE(got.returnPerYuan, double(got.totalReturned) / double(got.totalSpent));
    }

    // 资金需求 is the deepest the balance of the same plan without capital goes; that much capital
    // never goes bust, a fen less does.
    void capitalNeededIsTheDeepestBalance_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<qint64>("maxMultiple");
        QTest::addColumn<int>("stopAfter");
        QTest::newRow("翻倍") << "翻倍:2" << qint64(0) << 0;
        QTest::newRow("翻倍 限倍") << "翻倍:2" << qint64(64) << 0;
        QTest::newRow("利润率") << "利润率:20" << qint64(0) << 0;
        QTest::newRow("利润率 止损") << "利润率:10" << qint64(0) << 6;
        QTest::newRow("自定义") << "自定义:1,1,2,3,5,8,13" << qint64(0) << 0;
        QTest::newRow("固定") << "固定:2" << qint64(0) << 0;
    }
    void capitalNeededIsTheDeepestBalance()
    {
        QFETCH(QString, plan);
        QFETCH(qint64, maxMultiple);
        QFETCH(int, stopAfter);
        // A hit about one period in nine, untested now and then, bets varying.
        std::vector<PlanInput> inputs;
        // A linear congruential generator with a fixed seed makes the 600 periods the same on
        // every run; roll lies in 0 to 89.
        unsigned seed = 12345;
        for (int i = 0; i < 600; ++i) {
            seed = seed * 1103515245U + 12345U;
            const unsigned roll = (seed >> 16) % 90;
            PlanInput input;
            // Rolls of 0, 23, 46 and 69 leave a period untested, rolls 1 to 9 are hits, and cost
            // runs from 10 to 16 bets of 2 元.
            input.tested = roll % 23 != 0;
            input.hit = input.tested && roll < 10;
            input.cost = input.tested ? Fen(200) * (10 + roll % 7) : 0;
            input.prize = 10000;
            inputs.push_back(input);
        }
        // The run without capital gives the reference rows, and its 资金需求 the amount tried below.
        const auto free = RunPlan(Plan(plan, maxMultiple, stopAfter), inputs);
        QVERIFY(free.ok());
        const Fen needed = free->summary.capitalNeeded;
        // The history must lose at some point, so every plan has some capital to need.
        QVERIFY(needed > 0);
        QCOMPARE(needed, -DeepestBalance(*free, 0));

        // With exactly the capital needed the run never goes bust: each balance is shifted by the
        // capital and capitalNeeded is unchanged.
        const auto enough = RunPlan(Plan(plan, maxMultiple, stopAfter, needed), inputs);
        QVERIFY(!enough->summary.bustAt);
        QCOMPARE(enough->summary.capitalNeeded, needed);
        QCOMPARE(enough->summary.finalBalance, free->summary.finalBalance + needed);
        // One fen less must go bust, and capitalNeeded still reports the full amount.
        const auto short_ = RunPlan(Plan(plan, maxMultiple, stopAfter, needed - 1), inputs);
        QVERIFY(short_->summary.bustAt);
        QCOMPARE(short_->summary.capitalNeeded, needed);
        // Up to the bust the run is the one without capital; from there nothing is bet.
        const auto bust = static_cast<std::size_t>(*short_->summary.bustAt);
        // The balance the run without capital had just before the bust period, or 0 when the bust
        // comes first.
        const Fen atBust = bust > 0 ? free->periods[bust - 1].balance : 0;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            QCOMPARE(short_->periods[i].multiple, i < bust ? free->periods[i].multiple : std::int64_t(0));
            // After the bust, nothing is bet and the balance stays frozen at atBust plus the
            // capital.
            QCOMPARE(short_->periods[i].balance, (i < bust ? free->periods[i].balance : atBust) + needed - 1);
        }
    }

    // Doubling for 5000 periods without a hit passes any multiple or sum: the run stops where it
    // would, with a message, and every figure before that is exact.
    void overflowStops_data()
    {
        QTest::addColumn<qint64>("cost");
        QTest::addColumn<qint64>("maxMultiple");
        QTest::addColumn<int>("stoppedAt"); // -1: runs through
        QTest::addColumn<QString>("message");
        // 2^29 is the last multiple within 10^9.
        QTest::newRow("multiple") << qint64(kCost) << qint64(0) << 30
                                  << "第 240101031 期的倍数将超过 1000000000 倍";
        // 10^5 bets of 10^6 元: (2^20 − 1) · 10^13 fen passes int64.
        QTest::newRow("sum") << qint64(10000000000000) << qint64(0) << 19
                             << "第 240101020 期的金额超出可计算的范围";
        // With a cap of 1024 each cycle starts over, so neither multiple nor sum ever overflows.
        QTest::newRow("capped") << qint64(kCost) << qint64(1024) << -1 << "";
    }
    void overflowStops()
    {
        QFETCH(qint64, cost);
        QFETCH(qint64, maxMultiple);
        QFETCH(int, stoppedAt);
        QFETCH(QString, message);
        // 5000 misses under doubling, so the multiple grows without end unless capped.
        const auto inputs = Inputs(QString(5000, 'M'), cost, kPrize);
        const auto run = RunPlan(Plan("翻倍:2", maxMultiple), inputs);
        QVERIFY(run.ok());
        const PlanSummary& got = run->summary;
        if (stoppedAt < 0) {
            QVERIFY(!got.stoppedAt);
            // Cycles of 1 … 1024 (2047 each): 454 of them and 1 … 32 of the next.
            QCOMPARE(got.totalSpent, (454 * 2047 + 63) * cost);
            QCOMPARE(got.cyclesCapped, 454);
            return;
        }
        // stoppedAt is the index of the first period not bet. Multiples 1 to 2^29 cover indices 0
        // to 29, and index 30, period 240101031, would need 2^30.
        QCOMPARE(got.stoppedAt.value_or(-1), stoppedAt);
        QVERIFY2(q(got.stopMessage).startsWith(message), got.stopMessage.c_str());
        // The sum of 1, 2, … 2^(k−1) is 2^k − 1. For the sum row, (2^19 − 1) × 10^13 ≈ 5.2·10^18
        // fits int64, while the next total ≈ 1.05·10^19 would not.
        const Fen spent = ((Fen(1) << stoppedAt) - 1) * cost;
        QCOMPARE(got.totalSpent, spent);
        QCOMPARE(got.finalBalance, -spent);
        // With no hit, the capital needed is everything spent and the final balance is its
        // negative.
        QCOMPARE(got.capitalNeeded, spent);
        QCOMPARE(got.longestMissRun, stoppedAt);
        QCOMPARE(got.longestMissRunMultiple, Fen(1) << (stoppedAt - 1));
        // Every period from the stop on bets nothing and keeps the balance it had at the stop.
        for (std::size_t i = static_cast<std::size_t>(stoppedAt); i < inputs.size(); ++i) {
            QCOMPARE(run->periods[i].multiple, std::int64_t(0));
            QCOMPARE(run->periods[i].balance, -spent);
        }
        // The summary text has to carry the stop message.
        QVERIFY(q(PlanSummaryText(got, inputs)).contains(message));
    }

    void unreachableRate_data()
    {
        QTest::addColumn<qint64>("prize");
        QTest::addColumn<bool>("ok");
        // 100 · 22.00 = 110 · 20.00: a hit can never make 10 % over the period's own bets.
        QTest::newRow("equal") << qint64(2200) << false;
        // Needing m·P ≥ 1.1·(S + m·2000) gives m·(P − 2200) ≥ 1.1·S; at P = 2201 every S has an
        // answer, however large m grows.
        QTest::newRow("a fen more") << qint64(2201) << true;
        QTest::newRow("less than the bets") << qint64(1000) << false;
    }
    void unreachableRate()
    {
        QFETCH(qint64, prize);
        QFETCH(bool, ok);
        const auto run = RunPlan(Plan("利润率:10"), Inputs("MMH", kCost, prize));
        QCOMPARE(run.ok(), ok);
        // 10 bets of 200 fen make the same 2000 per step as kCost, over 5 steps.
        PlanTableRequest request{10, 200, prize, Plan("利润率:10"), 5};
        const auto table = BuildPlanTable(request);
        QCOMPARE(table.ok(), ok);
        if (!ok) {
            // The run and the table refuse with the same constant message.
            QCOMPARE(q(run.error().message), q(kMessageRateUnreachable));
            QCOMPARE(q(table.error().message), q(kMessageRateUnreachable));
        }
        // Other plans do not care.
        QVERIFY(RunPlan(Plan("翻倍:2"), Inputs("MMH", kCost, prize)).ok());
    }

    // Group select: a 组六 draw pays the 组六 prize, a 组三 draw the 组三 prize; the cost is the bets at
    // the request's cost of a bet, whatever its multiple; an untested period costs nothing.
    void planInputs()
    {
        auto request = backtest::DefaultRequest(backtest::MakerKind::GroupSelect);
        request.cost = 2;
        request.multiple = 5;
        request.prize = 320;
        request.groupSixPrize = 160;
        backtest::BacktestReport report;
        auto period = [](std::string name, std::string draw, backtest::PeriodOutcome outcome,
                         long long bets) {
            backtest::BacktestPeriod p;
            p.period = std::move(name);
            p.draw = std::move(draw);
            p.outcome = outcome;
            p.bets = bets;
            p.cost = 12345.6; // the back-test's own figures are not read
            p.winnings = 99999;
            return p;
        };
        report.periods = {period("1", "90345", backtest::PeriodOutcome::Hit, 120),
                          period("2", "90344", backtest::PeriodOutcome::Hit, 60),
                          period("3", "90344", backtest::PeriodOutcome::Miss, 7),
                          period("4", "——", backtest::PeriodOutcome::Skipped, 0),
                          period("5", "12345", backtest::PeriodOutcome::Stopped, 0)};
        // The report's own cost and winnings are ignored. Each cost is bets × request.cost in fen,
        // without the multiple of 5: 120 × 2 元 = 24000.
        const auto inputs = PlanInputs(request, report);
        QCOMPARE(inputs.size(), std::size_t(5));
        QCOMPARE(inputs[0].cost, Fen(24000));
        // "90345" repeats no digit and pays groupSixPrize, 160 元 = 16000 fen; "90344" repeats a 4
        // and pays prize, 320 元 = 32000.
        QCOMPARE(inputs[0].prize, Fen(16000));
        QCOMPARE(inputs[1].cost, Fen(12000));
        QCOMPARE(inputs[1].prize, Fen(32000));
        // A miss still costs its 7 bets, 1400 fen.
        QCOMPARE(inputs[2].cost, Fen(1400));
        QVERIFY(inputs[0].hit && inputs[1].hit && !inputs[2].hit);
        // 利润率 sizes on the smaller prize: the draw is not known when the step is bet.
        QCOMPARE(inputs[0].sizingPrize.value_or(0), Fen(16000));
        QCOMPARE(inputs[1].sizingPrize.value_or(0), Fen(16000));
        // Skipped and Stopped periods are both untested and cost nothing.
        for (std::size_t i : {3, 4}) {
            QVERIFY(!inputs[i].tested);
            QCOMPARE(inputs[i].cost, Fen(0));
        }
        // Untested rows keep their period name, so the numbering after them still holds.
        QCOMPARE(inputs[4].period, std::string("5"));

        request = backtest::DefaultRequest(backtest::MakerKind::ThreeStar);
        request.cost = 1.5;
        request.prize = 1000;
        const auto straight = PlanInputs(request, report);
        // Three-star: 120 × 1.5 元 = 18000 fen. Both draws pay prize 1000 元 whatever their digits,
        // and no sizing prize is set.
        QCOMPARE(straight[0].cost, Fen(18000));
        QCOMPARE(straight[0].prize, Fen(100000));
        QCOMPARE(straight[1].prize, Fen(100000));
        QVERIFY(!straight[0].sizingPrize);
    }

    // 利润率 on group select does not look at the draw it bets on: a 组三 and a 组六 draw after the
    // same misses get the same multiple.
    void profitRateSizesBeforeTheDraw()
    {
        // S reaches 300 元 after nine misses: at 160 a hit the tenth step needs 4, at 320 only 2.
        std::vector<PlanInput> inputs = Inputs("MMMMMMMMMH", kCost, 16000);
        for (auto& input : inputs)
            input.sizingPrize = 16000;
        auto groupThree = inputs;
        groupThree.back().prize = 32000;
        // m·160 ≥ 1.5·(S + 20m) gives m ≥ 1.5·S/130. The nine misses bet 1, 1, 1, 1, 1, 2, 2, 3,
        // 3, bringing S to 300, and then 1.5·300/130 = 3.46 gives 4.
        const auto six = RunPlan(Plan("利润率:50"), inputs);
        const auto three = RunPlan(Plan("利润率:50"), groupThree);
        QCOMPARE(six->periods.back().multiple, std::int64_t(4));
        QCOMPARE(three->periods.back().multiple, six->periods.back().multiple);
        // The same multiple on the doubled prize returns twice as much.
        QCOMPARE(three->periods.back().returned, 2 * six->periods.back().returned);
    }

    void honestFigures()
    {
        // 12 tested, 3 hits; costs 20 each; returns 3 × 100 = 300 on 240: 1.25 per 元.
        const auto inputs = Inputs("MMMHM.MMHMMMH", kCost, kPrize);
        // Thirteen periods in all, one of them untested.
        const auto figures = HonestFiguresOf(inputs, 1);
        QCOMPARE(figures.tested, 12);
        QCOMPARE(figures.hits, 3);
        QCOMPARE(figures.hitRate, 0.25);
        QCOMPARE(figures.expectedReturnPerYuan, 1.25);
        BettingPlan one;
        // atOne equals a run of a default BettingPlan, so the default plan bets multiple 1 every
        // tested period.
        QCOMPARE(figures.atOne, RunPlan(one, inputs)->summary);
        // 300 − 240 = 60 元, that is 6000 fen.
        QCOMPARE(figures.atOne.finalBalance, Fen(6000));
        const QString text = q(HonestFiguresText(figures));
        QVERIFY2(text.contains("倍投前（1 倍）：盈亏 60.00元"), qPrintable(text));
        QVERIFY2(text.contains("命中率 25.00%"), qPrintable(text));
        QVERIFY2(text.contains("单注每元期望回报 1.25"), qPrintable(text));
        QVERIFY(text.contains(q(kPlanHonestNote)));

        // At the back-test's 倍数 2 the plain figures are twice the money, named as such; what a
        // yuan returns stays.
        const auto twice = HonestFiguresOf(inputs, 2);
        // At 倍数 2 every sum doubles, but hit rate and return per 元 stay the same.
        QCOMPARE(twice.atOne.finalBalance, Fen(12000));
        QCOMPARE(twice.atOne.totalSpent, 2 * figures.atOne.totalSpent);
        QCOMPARE(twice.expectedReturnPerYuan, 1.25);
        const QString twiceText = q(HonestFiguresText(twice));
        QVERIFY2(twiceText.contains("倍投前（2 倍）：盈亏 120.00元"), qPrintable(twiceText));
    }

    // The plan's multiples are times the back-test's 倍数 (the plan table's starting multiple):
    // the multiples bet, 限倍 and the money all count it.
    void baseMultiple_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<qint64>("base");
        QTest::addColumn<qint64>("maxMultiple");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("multiples");
        // Doubling starts from the base, so the multiples run 2, 4, 8, 16.
        QTest::newRow("翻倍 at 2") << "翻倍:2" << qint64(2) << qint64(0) << "MMMH"
                                   << "2,4,8,16";
        // 固定:3 at base 2 bets 6 every period, hit or miss.
        QTest::newRow("固定 3 at 2") << "固定:3" << qint64(2) << qint64(0) << "MHM"
                                     << "6,6,6";
        // The list 1, 3 times 3 gives 3 and 9; after two misses the list has ended, so the third
        // period starts over at 3.
        QTest::newRow("自定义 at 3") << "自定义:1,3" << qint64(3) << qint64(0) << "MMH"
                                     << "3,9,3";
        // In units of two: 1, 1, 1, 1, 2 as at 倍数 1.
        QTest::newRow("利润率 at 2") << "利润率:10" << qint64(2) << qint64(0) << "MMMMH"
                                     << "2,2,2,2,4";
        // 限倍 8 is on the multiple bet: 2, 4, 8, then 16 would pass it.
        QTest::newRow("限倍 at 2") << "翻倍:2" << qint64(2) << qint64(8) << "MMMMH"
                                   << "2,4,8,2,4";
        // A base of 1 gives the same multiples as a plan without one.
        QTest::newRow("at 1") << "翻倍:2" << qint64(1) << qint64(0) << "MMMH"
                              << "1,2,4,8";
    }
    void baseMultiple()
    {
        QFETCH(QString, plan);
        QFETCH(qint64, base);
        QFETCH(qint64, maxMultiple);
        QFETCH(QString, pattern);
        QFETCH(QString, multiples);
        const auto inputs = Inputs(pattern, kCost, kPrize);
        const auto run = RunPlan(Plan(plan, maxMultiple, 0, -1, base), inputs);
        QVERIFY2(run.ok(), run.ok() ? "" : run.error().message.c_str());
        const auto want = Numbers(multiples);
        Fen spent = 0;
        for (std::size_t i = 0; i < want.size(); ++i) {
            QCOMPARE(run->periods[i].multiple, want[i]);
            // Each period spends the multiple bet, base included, times the cost.
            QCOMPARE(run->periods[i].spent, want[i] * kCost);
            spent += want[i] * kCost;
        }
        QCOMPARE(run->summary.totalSpent, spent);
        // The plan table lays the same steps out.
        const PlanTableRequest request{10, 200, kPrize, Plan(plan, maxMultiple, 0, -1, base),
                                       static_cast<int>(want.size())};
        const auto table = BuildPlanTable(request);
        QVERIFY(table.ok());
        QVERIFY(!table->steps.empty());
        // The table's first step uses the same base as the run.
        QCOMPARE(table->steps[0].multiple, want[0]);
        QCOMPARE(table->steps[0].cost, want[0] * kCost);
        // A cap below the first step as bet cannot run.
        QVERIFY(CheckPlan(Plan(plan, want[0] - 1, 0, -1, base)).has_value() == (want[0] > 1));
    }

    // 本期该投: where the cycle stands after the newest period, with its cost, for the period after.
    void nextBet_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<qint64>("base");
        QTest::addColumn<qint64>("maxMultiple");
        QTest::addColumn<int>("stopAfter");
        QTest::addColumn<qint64>("capital");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("firstPeriod");
        QTest::addColumn<QString>("text");
        // MM bets 1 and 2, so the next bet is the third step: 4 × 20 = 80 元, on the period after
        // the newest row.
        QTest::newRow("third step") << "翻倍:2" << qint64(1) << qint64(0) << 0 << qint64(-1) << "MM"
                                    << 240101001
                                    << "本期该投（第 240101003 期）：第 3 步，4 倍，投入 80.00元";
        // A hit closes the cycle, so the next bet starts over at step 1.
        QTest::newRow("after a hit") << "翻倍:2" << qint64(1) << qint64(0) << 0 << qint64(-1) << "MH"
                                     << 240101001
                                     << "本期该投（第 240101003 期）：第 1 步，1 倍，投入 20.00元";
        // At 倍数 2 the first two steps were 2 and 4, so the third bets 8, that is 160 元.
        QTest::newRow("at 倍数 2") << "翻倍:2" << qint64(2) << qint64(0) << 0 << qint64(-1) << "MM"
                                   << 240101001
                                   << "本期该投（第 240101003 期）：第 3 步，8 倍，投入 160.00元";
        // After 1, 2, 4 the next 8 would pass the cap of 4, so the cycle is given up and the next
        // bet starts over.
        QTest::newRow("capped") << "翻倍:2" << qint64(1) << qint64(4) << 0 << qint64(-1) << "MMM" << 240101001
                                << "本期该投（第 240101004 期）：第 1 步，1 倍，投入 20.00元";
        // stopAfter 2 ends the cycle after the second miss.
        QTest::newRow("stopped loss")
            << "翻倍:2" << qint64(1) << qint64(0) << 2 << qint64(-1) << "MM" << 240101001
            << "本期该投（第 240101003 期）：第 1 步，1 倍，投入 20.00元";
        // The list 1, 2 has run out, so the next bet starts over at its first entry.
        QTest::newRow("list ended") << "自定义:1,2" << qint64(1) << qint64(0) << 0 << qint64(-1) << "MM"
                                    << 240101001
                                    << "本期该投（第 240101003 期）：第 1 步，1 倍，投入 20.00元";
        // The untested newest period leaves the cycle waiting at step 3, and the bet is named for
        // 240101004.
        QTest::newRow("an untested newest")
            << "翻倍:2" << qint64(1) << qint64(0) << 0 << qint64(-1) << "MM." << 240101001
            << "本期该投（第 240101004 期）：第 3 步，4 倍，投入 80.00元";
        // S = 80 元 after four misses needs a multiple of 2, as in profitRateTable's step 5.
        QTest::newRow("利润率") << "利润率:10" << qint64(1) << qint64(0) << 0 << qint64(-1) << "MMMM"
                                << 240101001 << "本期该投（第 240101005 期）：第 5 步，2 倍，投入 40.00元";
        // The rows are 240101119 and 240101120, and the text names 240102001, so the period after
        // a day's 120th is the next day's first.
        QTest::newRow("after the day's last")
            << "翻倍:2" << qint64(1) << qint64(0) << 0 << qint64(-1) << "MM" << 240101119
            << "本期该投（第 240102001 期）：第 3 步，4 倍，投入 80.00元";
        // 100 元 pays 20 and 40, then cannot meet 80 with 40 left, so the run is bust and bets no
        // more.
        QTest::newRow("bust") << "翻倍:2" << qint64(1) << qint64(0) << 0 << qint64(10000) << "MMMM"
                              << 240101001 << "本期该投（第 240101005 期）：不投，已爆仓，不再投注";
        // 60 元 pays 20 and 40 to reach 0, so the third step's 80 cannot be covered; the text gives
        // the shortfall.
        QTest::newRow("balance too small")
            << "翻倍:2" << qint64(1) << qint64(0) << 0 << qint64(6000) << "MM" << 240101001
            << "本期该投（第 240101003 期）：不投，余额 0.00元不够投入 80.00元";
        // With no tested period yet there is no cycle to continue, so nothing is bet.
        QTest::newRow("nothing tested") << "翻倍:2" << qint64(1) << qint64(0) << 0 << qint64(-1) << ".."
                                        << 240101001 << "本期该投（第 240101003 期）：不投，还没有投注过的期";
    }
    void nextBet()
    {
        QFETCH(QString, plan);
        QFETCH(qint64, base);
        QFETCH(qint64, maxMultiple);
        QFETCH(int, stopAfter);
        QFETCH(qint64, capital);
        QFETCH(QString, pattern);
        QFETCH(int, firstPeriod);
        QFETCH(QString, text);
        const auto run = RunPlan(Plan(plan, maxMultiple, stopAfter, capital, base),
                                 Inputs(pattern, kCost, kPrize, firstPeriod));
        QVERIFY(run.ok());
        // run->next holds the step, multiple, cost and period that NextBetText renders.
        QCOMPARE(q(NextBetText(run->next)), text);
    }

    void summaryText()
    {
        const auto inputs = Inputs("MMMMMH", kCost, kPrize);
        // 1, 2, 4 capped, then 1, 2, 4 with a hit: spent 280, returned 400, so 1.43 per 元 and a
        // final 120. The five-miss run spans both cycles. Drawdown 200 comes from the balances
        // after each period, while 资金需求 280 counts the sixth period's 80 before its return.
        const auto capped = RunPlan(Plan("翻倍:2", 4), inputs);
        QCOMPARE(q(PlanSummaryText(capped->summary, inputs)),
                 QString("最终余额 120.00元\n"
                         "总投入 280.00元，总返奖 400.00元，每元回报 1.43\n"
                         "共 2 轮：中奖 1 轮，止损放弃 0 轮，限倍放弃 1 轮\n"
                         "最长连挂 5 期，倍数到 4\n"
                         "最大回撤 200.00元\n"
                         "资金需求 280.00元\n"));
        // 100 元 pays 20 and 40, then cannot pay 80 from 40: bust at 240101003 with 40 left.
        const auto bust = RunPlan(Plan("翻倍:2", 0, 0, 10000), inputs);
        const QString text = q(PlanSummaryText(bust->summary, inputs));
        QVERIFY2(text.startsWith("起始资金 100.00元，最终余额 40.00元\n"), qPrintable(text));
        QVERIFY2(text.endsWith("第 240101003 期爆仓\n"), qPrintable(text));
    }

    // 10 bets of 2 元, a hit pays 100 元, 10 %: each step's multiple is the least m with
    // m·100 ≥ 1.1 · (S + m·20), S the total before the step, that is m ≥ 1.1·S / 78.
    void profitRateTable()
    {
        // 10 bets of 200 fen with a 10000-fen prize under 利润率:10, over 10 steps.
        const PlanTableRequest request{10, 200, 10000, Plan("利润率:10"), 10};
        const auto table = BuildPlanTable(request);
        QVERIFY(table.ok());
        // step, multiple, cost, total, return, profit (元); rate in hundredths of a per cent.
        const std::vector<std::array<std::int64_t, 7>> expected = {
            {1, 1, 20, 20, 100, 80, 40000},   // S = 0: m = 1; 80 / 20 = 400 %
            {2, 1, 20, 40, 100, 60, 15000},   // S = 20: 22 / 78 → 1; 60 / 40 = 150 %
            {3, 1, 20, 60, 100, 40, 6667},    // S = 40: 44 / 78 → 1; 40 / 60 = 66.67 %
            {4, 1, 20, 80, 100, 20, 2500},    // S = 60: 66 / 78 → 1; 20 / 80 = 25 %
            {5, 2, 40, 120, 200, 80, 6667},   // S = 80: 88 / 78 = 1.13 → 2 (m = 1 pays 100 on 100: 0 %)
            {6, 2, 40, 160, 200, 40, 2500},   // S = 120: 132 / 78 = 1.69 → 2; 40 / 160 = 25 %
            {7, 3, 60, 220, 300, 80, 3636},   // S = 160: 176 / 78 = 2.26 → 3; 80 / 220 = 36.36 %
            {8, 4, 80, 300, 400, 100, 3333},  // S = 220: 242 / 78 = 3.10 → 4; 100 / 300 = 33.33 %
            {9, 5, 100, 400, 500, 100, 2500}, // S = 300: 330 / 78 = 4.23 → 5; 100 / 400 = 25 %
            {10, 6, 120, 520, 600, 80, 1538}, // S = 400: 440 / 78 = 5.64 → 6; 80 / 520 = 15.38 %
        };
        QCOMPARE(table->steps.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const auto& row = table->steps[i];
            const auto& want = expected[i];
            QCOMPARE(row.step, want[0]);
            QCOMPARE(row.multiple, want[1]);
            QCOMPARE(row.cost, want[2] * 100);
            QCOMPARE(row.total, want[3] * 100);
            QCOMPARE(row.ret, want[4] * 100);
            QCOMPARE(row.profit, want[5] * 100);
            // rate is a per cent; times 100 and rounded, it compares with the hundredths in the
            // expected rows.
            QCOMPARE(qRound64(row.rate * 100), want[6]);
            // Every step meets the plan's rule: profit × 100 ≥ 10 × the total so far.
            QVERIFY(row.profit * 100 >= 10 * row.total);
        }
        // Ten misses in a row cost 520 元 in all.
        QCOMPARE(table->totalIfAllMiss, Fen(52000));
        QVERIFY(table->stopMessage.empty());
        // With true the table is comma-separated with a header, money in 元 to two decimals.
        QCOMPARE(q(PlanTableText(*table, true)), QString("step,multiple,cost,total,return,profit,rate\n"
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
        // With false the text is laid out for reading, with the all-miss total line.
        const QString text = q(PlanTableText(*table, false));
        QVERIFY2(text.contains("全部不中共投入 520.00元"), qPrintable(text));
        QVERIFY2(text.contains("  400.00%"), qPrintable(text));
    }

    void otherTables_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<qint64>("maxMultiple");
        QTest::addColumn<int>("stopAfter");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("multiples");
        QTest::addColumn<QString>("stopMessage");
        // Doubling over 5 steps from 1.
        QTest::newRow("翻倍") << "翻倍:2" << qint64(0) << 0 << 5 << "1,2,4,8,16"
                              << "";
        QTest::newRow("固定") << "固定:3" << qint64(0) << 0 << 3 << "3,3,3"
                              << "";
        QTest::newRow("自定义") << "自定义:1,3,9" << qint64(0) << 0 << 3 << "1,3,9"
                                << "";
        // A list shorter than the steps asked for ends the table with a message.
        QTest::newRow("自定义 short") << "自定义:1,3" << qint64(0) << 0 << 5 << "1,3"
                                      << "自定义倍数只有 2 步";
        // Step 5's 16 passes the cap of 10, so the table stops at four rows instead of starting
        // over.
        QTest::newRow("限倍") << "翻倍:2" << qint64(10) << 0 << 8 << "1,2,4,8"
                              << "第 5 步的倍数 16 超过限倍 10";
        // Stop-loss after 3 ends the table after three steps.
        QTest::newRow("止损") << "翻倍:2" << qint64(0) << 3 << 8 << "1,2,4"
                              << "止损";
        // 1000 steps are asked for, but the table stops at 30 rows because 2^30 passes 10^9.
        QTest::newRow("too large")
            << "翻倍:2" << qint64(0) << 0 << 1000
            << "1,2,4,8,16,32,64,128,256,512,1024,2048,4096,8192,16384,32768,65536,131072,"
               "262144,524288,1048576,2097152,4194304,8388608,16777216,33554432,67108864,"
               "134217728,268435456,536870912"
            << "第 31 步的倍数将超过 1000000000 倍";
    }
    void otherTables()
    {
        QFETCH(QString, plan);
        QFETCH(qint64, maxMultiple);
        QFETCH(int, stopAfter);
        QFETCH(int, steps);
        QFETCH(QString, multiples);
        QFETCH(QString, stopMessage);
        const PlanTableRequest request{10, 200, 10000, Plan(plan, maxMultiple, stopAfter), steps};
        const auto table = BuildPlanTable(request);
        QVERIFY(table.ok());
        const auto want = Numbers(multiples);
        QCOMPARE(table->steps.size(), want.size());
        Fen total = 0;
        // Each row costs m × 2000, adds to the running total, returns m × 10000, and its profit is
        // that return minus the total.
        for (std::size_t i = 0; i < want.size(); ++i) {
            const auto& row = table->steps[i];
            total += want[i] * 2000;
            QCOMPARE(row.multiple, want[i]);
            QCOMPARE(row.cost, want[i] * 2000);
            QCOMPARE(row.total, total);
            QCOMPARE(row.ret, want[i] * 10000);
            QCOMPARE(row.profit, row.ret - total);
        }
        QCOMPARE(table->totalIfAllMiss, total);
        QVERIFY2(q(table->stopMessage).startsWith(stopMessage), table->stopMessage.c_str());
        // The stop message must be empty exactly when the row expects none.
        QCOMPARE(table->stopMessage.empty(), stopMessage.isEmpty());
    }

    void tableRequestChecked_data()
    {
        QTest::addColumn<qint64>("bets");
        QTest::addColumn<qint64>("cost");
        QTest::addColumn<qint64>("prize");
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("ok");
        QTest::newRow("fine") << qint64(10) << qint64(200) << qint64(10000) << 10 << true;
        QTest::newRow("no bets") << qint64(0) << qint64(200) << qint64(10000) << 10 << false;
        QTest::newRow("free bets") << qint64(10) << qint64(0) << qint64(10000) << 10 << false;
        QTest::newRow("negative prize") << qint64(10) << qint64(200) << qint64(-1) << 10 << false;
        QTest::newRow("no steps") << qint64(10) << qint64(200) << qint64(10000) << 0 << false;
        // Exactly kMostPlanTableSteps is accepted and one more is refused, so the bound is
        // inclusive.
        QTest::newRow("most steps") << qint64(10) << qint64(200) << qint64(10000) << kMostPlanTableSteps
                                    << true;
        QTest::newRow("too many steps")
            << qint64(10) << qint64(200) << qint64(10000) << kMostPlanTableSteps + 1 << false;
    }
    void tableRequestChecked()
    {
        QFETCH(qint64, bets);
        QFETCH(qint64, cost);
        QFETCH(qint64, prize);
        QFETCH(int, steps);
        QFETCH(bool, ok);
        // 固定:1 is always a valid plan, so only the request's own fields decide the result.
        const PlanTableRequest request{bets, cost, prize, Plan("固定:1"), steps};
        QCOMPARE(BuildPlanTable(request).ok(), ok);
    }
};

// Builds main without creating a Qt application object.
QTEST_APPLESS_MAIN(TestBettingPlan)
#include "TestBettingPlan.moc"
