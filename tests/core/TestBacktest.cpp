#include "TestSupport.h"
#include "backtest/Backtest.h"
#include "makers/FiveStarMaker.h"

#include <atomic>
#include <random>

using namespace qinglan;
using namespace qinglan::backtest;

namespace {

// Oldest first as written; RunBacktest reads it newest first.
std::vector<HistoryDraw> HandMadeHistory()
{
    const std::vector<HistoryDraw> oldestFirst = {
        {"240101001", "12345"}, {"240101002", "67890"}, {"240101003", "——"},   {"240101004", "11223"},
        {"240101005", "45645"}, {"240101006", "98223"}, {"240101007", "05823"},
    };
    return {oldestFirst.rbegin(), oldestFirst.rend()};
}

const makers::FiveStarTable& Table()
{
    static const auto table = makers::ClassifiedFiveStarTable();
    return table;
}

BacktestRequest Request(const QString& kind, const QString& json, bool refill, int periods, int multiple)
{
    auto request = DefaultRequest(*MakerKindFromName(s(kind)));
    request.settingsJson = s(json);
    request.refill = refill;
    request.periods = periods;
    request.multiple = multiple;
    return request;
}

QStringList Lines(const BacktestReport& report)
{
    QStringList lines;
    for (const auto& period : report.periods)
        lines << q(PeriodLine(period));
    return lines;
}

// "name winnerKills meanKilled", most 误杀 first.
QStringList Filters(const BacktestReport& report)
{
    QStringList filters;
    for (const auto& f : report.filters)
        filters << QString("%1 %2 %3").arg(q(f.name)).arg(f.winnerKills).arg(q(MoneyText(f.meanKilled)));
    return filters;
}

// tested skipped hits longestHit longestMiss meanBets cost return profit drawdown
QString Figures(const BacktestSummary& s)
{
    return QString("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10")
        .arg(s.tested)
        .arg(s.skipped)
        .arg(s.hits)
        .arg(s.longestHitRun)
        .arg(s.longestMissRun)
        .arg(q(MoneyText(s.meanBets)))
        .arg(q(MoneyText(s.totalCost)))
        .arg(q(MoneyText(s.totalReturn)))
        .arg(q(MoneyText(s.profit)))
        .arg(q(MoneyText(s.largestDrawdown)));
}

} // namespace

class TestBacktest : public QObject
{
    Q_OBJECT

private slots:
    // Worked out by hand on the history 12345 67890 —— 11223 45645 98223 05823 (oldest first),
    // testing the five newest periods (the oldest of them "——"). See the notes of each row.
    void handMadeHistory_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("refill");
        QTest::addColumn<int>("multiple");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("figures");
        QTest::addColumn<QStringList>("filters");

        // Sum 13 kills 75 numbers; the recent numbers of the two draws before each period (百十个)
        // kill 890, 223, 645 223, 223 645.
        const QString three = R"({"sums": [13], "refill": {"recent": {"periods": 2}}})";
        QTest::newRow("3x refill")
            << "3x" << three << true << 1
            << QStringList{"240101003 —— 跳过", "240101004 11223 924注 中", "240101005 45645 924注 中",
                           "240101006 98223 923注 挂 误杀：近期开出号", "240101007 05823 923注 挂 误杀：和值"}
            << "4 1 2 2 2 923.5 7388 2000 -5388 5388" << QStringList{"和值 1 75", "近期开出号 1 1.5"};
        // The recent box stays empty as typed: 223 hits in period 6.
        QTest::newRow("3x as typed")
            << "3x" << three << false << 1
            << QStringList{"240101003 —— 跳过", "240101004 11223 925注 中", "240101005 45645 925注 中",
                           "240101006 98223 925注 中", "240101007 05823 925注 挂 误杀：和值"}
            << "4 1 3 3 1 925 7400 3000 -4400 4400" << QStringList{"和值 1 75"};
        // Span 0 kills the ten pairs; the newest older draw's 十个 is "——" for period 4 (box empty),
        // then 23, 45, 23. Two bets of 2 元 each time, a hit pays 100 × 2.
        QTest::newRow("2x refill, multiple 2")
            << "2x" << R"({"spans": [0], "refill": {"recent": {"periods": 1, "positions": "45"}}})" << true << 2
            << QStringList{"240101003 —— 跳过", "240101004 11223 90注 中", "240101005 45645 89注 中",
                           "240101006 98223 89注 中", "240101007 05823 89注 挂 误杀：近期开出号"}
            << "4 1 3 3 1 89.25 1428 600 -828 828" << QStringList{"近期开出号 1 0.75", "跨度 0 10"};
        // The road box from the newest older draw's 后四: none, 1220, 2012, 2220 (108 numbers each);
        // 5823 has the road 2220.
        QTest::newRow("4x refill")
            << "4x" << R"({"refill": {"roadText": {"periods": 1, "positions": "2345"}}})" << true << 1
            << QStringList{"240101003 —— 跳过", "240101004 11223 10000注 中", "240101005 45645 9892注 中",
                           "240101006 98223 9892注 中", "240101007 05823 9892注 挂 误杀：012路"}
            << "4 1 3 3 1 9919 79352 30000 -49352 49352" << QStringList{"012路 1 81"};
        QTest::newRow("4x as typed") << "4x" << R"({"refill": {"roadText": {"periods": 1}}})" << false << 1
                                     << QStringList{"240101003 —— 跳过", "240101004 11223 10000注 中",
                                                    "240101005 45645 10000注 中", "240101006 98223 10000注 中",
                                                    "240101007 05823 10000注 中"}
                                     << "4 1 4 4 0 10000 80000 40000 -40000 40000" << QStringList{};
        // 直落 of at least two positions against the newest numeric older draw (67890, 11223, 45645,
        // 98223) kills 8146 numbers first; of the ten numbers of span 0 it leaves 10, 8, 8, 9.
        // Recent numbers of one draw are the latest draw, which 重号 has killed already.
        const QString five =
            R"({"repeat": 2, "latestDraw": "05823", "spans": [0], "refill": {"recent": {"periods": 1}}})";
        QTest::newRow("5x refill")
            << "5x" << five << true << 1
            << QStringList{"240101003 —— 跳过", "240101004 11223 91844注 中", "240101005 45645 91846注 中",
                           "240101006 98223 91846注 中", "240101007 05823 91845注 挂 误杀：重号"}
            << "4 1 3 3 1 91845.25 734762 300000 -434762 434762"
            << QStringList{"重号 1 8146", "跨度 0 8.75", "近期开出号 0 0"};
        // The latest draw the file was saved with plays no part: one saved without it tests the same.
        QTest::newRow("5x refill, saved without a latest draw")
            << "5x" << R"({"repeat": 2, "spans": [0], "refill": {"recent": {"periods": 1}}})" << true << 1
            << QStringList{"240101003 —— 跳过", "240101004 11223 91844注 中", "240101005 45645 91846注 中",
                           "240101006 98223 91846注 中", "240101007 05823 91845注 挂 误杀：重号"}
            << "4 1 3 3 1 91845.25 734762 300000 -434762 434762"
            << QStringList{"重号 1 8146", "跨度 0 8.75", "近期开出号 0 0"};
        // As saved: 直落 against 05823 kills 11223, 98223 and 05823 itself.
        QTest::newRow("5x as typed")
            << "5x" << five << false << 1
            << QStringList{"240101003 —— 跳过", "240101004 11223 91844注 挂 误杀：重号",
                           "240101005 45645 91844注 中", "240101006 98223 91844注 挂 误杀：重号",
                           "240101007 05823 91844注 挂 误杀：重号"}
            << "4 1 1 1 2 91844 734752 100000 -634752 634752" << QStringList{"重号 3 8146", "跨度 0 10"};
        // Sum 7 kills 8 of the 210 group numbers, 223 among them; 456 and 238 are 组六 (160 元).
        QTest::newRow("zx") << "zx" << R"({"sums": [7]})" << true << 1
                            << QStringList{"240101003 —— 跳过", "240101004 11223 202注 挂 误杀：和值",
                                           "240101005 45645 202注 中", "240101006 98223 202注 挂 误杀：和值",
                                           "240101007 05823 202注 中"}
                            << "4 1 2 1 1 202 1616 320 -1296 1296" << QStringList{"和值 2 8"};
    }
    void handMadeHistory()
    {
        QFETCH(QString, kind);
        QFETCH(QString, json);
        QFETCH(bool, refill);
        QFETCH(int, multiple);
        QFETCH(QStringList, lines);
        QFETCH(QString, figures);
        QFETCH(QStringList, filters);
        const auto request = Request(kind, json, refill, 5, multiple);
        for (const auto method : {BacktestMethod::Shared, BacktestMethod::PerPeriod}) {
            const auto report = RunBacktest(request, HandMadeHistory(), &Table(), {}, method);
            QVERIFY2(report.ok(), report.ok() ? "" : report.error().message.c_str());
            QCOMPARE(Lines(*report), lines);
            QCOMPARE(Figures(report->summary), figures);
            QCOMPARE(Filters(*report), filters);
            QCOMPARE(report->summary.requested, 5);
            QCOMPARE(report->summary.stopped, 0);
        }
    }

    // Ten periods asked of seven: all seven are tested, the oldest with nothing behind it.
    void historyShorterThanThePeriods()
    {
        const auto request = Request("3x", R"({"sums": [13], "refill": {"recent": {"periods": 2}}})", true, 10, 1);
        const auto report = RunBacktest(request, HandMadeHistory(), nullptr);
        QVERIFY(report.ok());
        QCOMPARE(report->periods.size(), std::size_t{7});
        QCOMPARE(q(PeriodLine(report->periods[0])), QString("240101001 12345 925注 中"));
        QCOMPARE(q(PeriodLine(report->periods[1])), QString("240101002 67890 924注 中"));
        QCOMPARE(report->summary.requested, 10);
        QCOMPARE(report->summary.tested, 6);
        // The skipped "——" does not break the run of hits 1, 2, 4, 5.
        QCOMPARE(report->summary.longestHitRun, 4);
        QCOMPARE(report->summary.longestMissRun, 2);
    }

    void settingsThatStopGeneration_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("message");
        QTest::newRow("compound") << "3x" << R"({"compound": "12*34"})" << "杀复式数据格式不正确。";
        QTest::newRow("banker without count") << "5x" << R"({"bankerDigits": "3"})"
                                              << "您选择了胆码,但没有选择中出胆数。";
        QTest::newRow("no group kind") << "zx" << R"({"kinds": []})" << "组三或组六最少要选择一种。";
        QTest::newRow("not the maker's file") << "2x" << R"({"roadText": "0"})" << "unknown key \"roadText\"";
        QTest::newRow("refill of a box no button fills") << "3x" << R"({"refill": {"sums": {"periods": 3}}})"
                                                         << "key \"refill\": \"sums\" is no box";
    }
    void settingsThatStopGeneration()
    {
        QFETCH(QString, kind);
        QFETCH(QString, json);
        QFETCH(QString, message);
        for (const auto method : {BacktestMethod::Shared, BacktestMethod::PerPeriod}) {
            const auto report = RunBacktest(Request(kind, json, true, 5, 1), HandMadeHistory(), &Table(), {}, method);
            QVERIFY(!report.ok());
            QVERIFY2(q(report.error().message).startsWith(message), report.error().message.c_str());
        }
    }

    void emptyHistory()
    {
        const auto report = RunBacktest(Request("2x", "{}", true, 5, 1), {}, nullptr);
        QVERIFY(!report.ok());
        QCOMPARE(q(report.error().message), q(kMessageNoHistoryToTest));
    }

    void badRequests_data()
    {
        QTest::addColumn<QString>("positions");
        QTest::addColumn<int>("periods");
        QTest::addColumn<QString>("field");
        QTest::newRow("two positions for three-star") << "45" << 5 << "positions";
        QTest::newRow("no period") << "345" << 0 << "periods";
        QTest::newRow("too many periods") << "345" << kMostPeriods + 1 << "periods";
    }
    void badRequests()
    {
        QFETCH(QString, positions);
        QFETCH(int, periods);
        QFETCH(QString, field);
        auto request = Request("3x", "{}", true, periods, 1);
        request.positions = PositionSet::parse(s(positions)).value();
        const auto report = RunBacktest(request, HandMadeHistory(), nullptr);
        QVERIFY(!report.ok());
        QVERIFY(q(report.error().message).startsWith(field + ":"));
    }

    // Other positions read another part of the draw: 前三 of 45645 is 456.
    void chosenPositions()
    {
        auto request = Request("3x", R"({"sums": [15]})", false, 3, 1);
        request.positions = PositionSet::parse("123").value();
        const auto report = RunBacktest(request, HandMadeHistory(), nullptr);
        QVERIFY(report.ok());
        QCOMPARE(Lines(*report), (QStringList{"240101005 45645 927注 挂 误杀：和值", "240101006 98223 927注 中",
                                              "240101007 05823 927注 中"}));
    }

    // A typed base keeps its own order and repeats; both ways give the same figures.
    void typedBase()
    {
        const auto request =
            Request("3x", R"({"typed": "223,645 223 823", "refill": {"recent": {"periods": 2}}})", true, 4, 1);
        const auto report = RunBacktest(request, HandMadeHistory(), nullptr);
        QVERIFY(report.ok());
        QCOMPARE(Lines(*report), (QStringList{"240101004 11223 4注 中", "240101005 45645 2注 中",
                                              "240101006 98223 1注 挂 误杀：近期开出号", "240101007 05823 1注 中"}));
    }

    // The shared work gives exactly what running the maker for every period gives, with every
    // filter kind on, the extracted boxes refilled, over a history with gaps.
    void sharedWorkEqualsTheMakerPerPeriod_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("json");
        QTest::newRow("2x") << "2x" << R"({"rows": ["0123456789", "012345678"], "bankerDigits": "3",
            "bankerCounts": [0, 1], "groups": "0369 124578", "groupCounts": [1, 2], "sums": [0, 18], "spans": [9],
            "roads": ["00", "12"], "size": ["大小"], "parity": ["奇奇"], "edge": ["边中"], "compound": "12*34",
            "refill": {"recent": {"periods": 15, "positions": "35"}}})";
        QTest::newRow("3x") << "3x" << R"({"rows": ["012345678", "0123456789", "123456789"], "bankerDigits": "39",
            "bankerCounts": [0, 1, 2], "countMode": "计重", "groups": "0369 124578 56789", "groupCounts": [1, 2, 3],
            "combos": "37 19", "sums": [0, 1, 26, 27], "roads": ["000", "120"], "spans": [0, 9],
            "size": ["大大大"], "parity": ["奇偶奇"], "edge": ["中中中"], "compound": "12*34*56", "broken": "01*23*45",
            "shapes": ["豹子", "上阶梯", "凸形号", "两连号", "三连号"],
            "refill": {"recent": {"periods": 40}}})";
        QTest::newRow("4x") << "4x" << R"({"rows": ["0123456789", "012345678", "0123456789", "13579"],
            "bankerDigits": "5", "bankerCounts": [0, 1], "groups": "01 23 45", "groupCounts": [1, 2, 3],
            "combos": "123 456", "sums": [0, 36, 18], "spans": [0, 1], "size": ["大大大大"], "parity": ["奇奇奇奇"],
            "edge": ["边边边边"], "refill": {"roadText": {"periods": 12, "positions": "1234"},
            "recent": {"periods": 50}}})";
        QTest::newRow("5x") << "5x" << R"({"rows": ["012345678", "0123456789", "0123456789", "0123456789",
            "0123456789"], "bankerDigits": "3", "bankerCounts": [0, 1, 2], "countMode": "计重",
            "groups": "0369 124578 56789", "groupCounts": [1, 2, 3], "combos": "379 128", "sums": [0, 1, 44, 45],
            "spans": [0, 1], "fiveShapes": ["上山", "五连"], "groupKinds": ["豹子", "组5"], "repeat": 3,
            "latestDraw": "13579", "refill": {"roadText": {"periods": 5}, "size": {"periods": 2}, "parity": {"periods": 1},
            "edge": {"periods": 1}, "recent": {"periods": 300}, "pairSums": {"periods": 20},
            "pairDiffs": {"periods": 3}}})";
        QTest::newRow("5x as typed") << "5x" << R"({"repeat": 1, "latestDraw": "12345", "pairSums": "1,2,3 4",
            "pairDiffs": "0", "size": "大大大大大", "recent": "00000 11111", "refill": {"size": {"periods": 2}}})";
        QTest::newRow("zx") << "zx" << R"({"kinds": ["组六"], "rows": "012345678", "bankerDigits": "5",
            "bankerCounts": [0, 1], "groups": "01 23", "groupCounts": [1], "sums": [3, 24], "spans": [9],
            "combos": "12 34"})";
    }
    void sharedWorkEqualsTheMakerPerPeriod()
    {
        QFETCH(QString, kind);
        QFETCH(QString, json);
        std::vector<HistoryDraw> history;
        std::mt19937 random(7);
        for (int i = 0; i < 400; ++i) {
            char number[8];
            std::snprintf(number, sizeof number, "%05u", static_cast<unsigned>(random() % 100000));
            history.push_back({std::to_string(250000000 + i), i % 37 == 5 ? "——" : number});
        }
        // Now and then a draw repeats an older one, so that recent numbers hit.
        for (int i = 0; i + 7 < 400; i += 11)
            history[static_cast<std::size_t>(i)].number = history[static_cast<std::size_t>(i) + 7].number;
        for (const bool refill : {true, false}) {
            // The five-star maker itself takes long per period: fewer periods for it.
            const auto request = Request(kind, json, refill, kind.startsWith("5x") ? 60 : 300, 1);
            const auto shared = RunBacktest(request, history, &Table(), {}, BacktestMethod::Shared);
            const auto perPeriod = RunBacktest(request, history, &Table(), {}, BacktestMethod::PerPeriod);
            QVERIFY2(shared.ok(), shared.ok() ? "" : shared.error().message.c_str());
            QVERIFY(perPeriod.ok());
            QCOMPARE(Lines(*shared), Lines(*perPeriod));
            QVERIFY(shared->summary == perPeriod->summary);
            QCOMPARE(Filters(*shared), Filters(*perPeriod));
            QVERIFY(shared->summary.hits > 0);
            QVERIFY(shared->summary.skipped > 0);
        }
    }

    void progressAndCancel()
    {
        const auto request = Request("3x", R"({"sums": [13], "refill": {"recent": {"periods": 2}}})", true, 7, 1);
        std::vector<int> done;
        BacktestControl control;
        control.progress = [&done](int count, int total) {
            QCOMPARE(total, 7);
            done.push_back(count);
        };
        QVERIFY(RunBacktest(request, HandMadeHistory(), nullptr, control).ok());
        QCOMPARE(done.back(), 7);
        QVERIFY(std::is_sorted(done.begin(), done.end()));

        // A cancel during the run ends it with the message, for either way of working.
        std::atomic<bool> cancel{false};
        control.cancel = &cancel;
        control.progress = [&cancel](int count, int) {
            if (count >= 2)
                cancel = true;
        };
        for (const auto method : {BacktestMethod::Shared, BacktestMethod::PerPeriod}) {
            cancel = false;
            const auto report = RunBacktest(request, HandMadeHistory(), nullptr, control, method);
            QVERIFY(!report.ok());
            QCOMPARE(q(report.error().message), q(kMessageBacktestCancelled));
        }
    }

    void csvColumns()
    {
        const auto request = Request("3x", R"({"sums": [13], "refill": {"recent": {"periods": 2}}})", true, 3, 1);
        const auto report = RunBacktest(request, HandMadeHistory(), nullptr);
        QVERIFY(report.ok());
        QCOMPARE(q(CsvText(*report)), QString("period,draw,bets,hit,killers\n"
                                              "240101005,45645,924,1,\n"
                                              "240101006,98223,923,0,近期开出号\n"
                                              "240101007,05823,923,0,和值\n"));
    }
};

QTEST_APPLESS_MAIN(TestBacktest)
#include "TestBacktest.moc"
