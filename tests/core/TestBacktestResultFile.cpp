/*
 * Checks that a back-test result saved as JSON with SaveResultJson opens again through
 * LoadResultJson exactly as it was: request, report, betting plan and planValues, doubles
 * included. Sample builds one consistent three-period result, and Changed derives variants by
 * parsing its saved JSON, editing one member and dumping it again. Files missing planValues still
 * open. Edits to figures the loader works out again from the periods are refused with
 * kMessageResultTampered. Malformed or oversized files are refused with a message naming the bad
 * member, and for files within kMostResultFileBytes the loader's peak allocation is measured and
 * held to 16 MB.
 */
#include "AllocationCount.h"
#include "TestSupport.h"
#include "backtest/BacktestResultFile.h"

#include <nlohmann/json.hpp>

using namespace qinglan;
using namespace qinglan::backtest;
using nlohmann::json;

// Registers SavedResult with Qt's meta-type system so a QTest data column can carry it and QFETCH
// can read it back by value.
Q_DECLARE_METATYPE(qinglan::backtest::SavedResult)

namespace {

// Builds one report row for the fixture. Only a period for which tested() holds is charged, at 2
// per bet, and only a hit wins 1000. profit is the running total the caller supplies, e.g. 1000 −
// 924 × 2 = −848 for the first row, so callers must keep it consistent with the costs.
BacktestPeriod Period(std::string period, std::string draw, PeriodOutcome outcome, long long bets,
                      double profit)
{
    BacktestPeriod p;
    p.period = std::move(period);
    p.draw = std::move(draw);
    p.outcome = outcome;
    p.bets = bets;
    if (p.tested())
        p.cost = static_cast<double>(bets) * 2;
    if (outcome == PeriodOutcome::Hit)
        p.winnings = 1000;
    p.profit = profit;
    return p;
}

// Three periods of a three-star run with a filter, a skipped draw and a 10 % plan with capital.
SavedResult Sample()
{
    SavedResult result;
    result.request = DefaultRequest(MakerKind::ThreeStar);
    result.request.settingsJson = R"({"sums": [13], "refill": {"recent": {"periods": 2}}})";
    result.request.periods = 3;
    result.request.cost = 1.5;
    auto& periods = result.report.periods;
    // A hit on 924 bets costs 1848 and wins 1000, so the running profit is −848.
    periods.push_back(Period("240101005", "45645", PeriodOutcome::Hit, 924, -848));
    // A skipped period costs nothing, so its running profit repeats the previous −848.
    periods.push_back(Period("240101006", "——", PeriodOutcome::Skipped, 0, -848));
    // The miss costs 923 × 2 = 1846, taking the running profit from −848 to −2694.
    periods.push_back(Period("240101007", "05823", PeriodOutcome::Miss, 923, -2694));
    // Killer names must appear in report.filters, or the loader refuses the file.
    periods.back().killers = {"和值", "近期开出号"};
    // These figures must match what the loader recomputes from the periods: mean bets (924 + 923)
    // / 2 = 923.5, cost 1848 + 1846 = 3694, and a drawdown of 2694 from the starting 0.
    auto& s = result.report.summary;
    s.requested = 3;
    s.tested = 2;
    s.skipped = 1;
    s.hits = 1;
    s.hitRate = 0.5;
    s.longestHitRun = 1;
    s.longestMissRun = 1;
    s.meanBets = 923.5;
    s.totalCost = 3694;
    s.totalReturn = 1000;
    s.profit = -2694;
    s.largestDrawdown = 2694;
    // The 1.0 / 3 has no short decimal form, so the round trip also checks that doubles survive at
    // full precision.
    result.report.filters = {{"和值", 1, 0.5, 800.25}, {"近期开出号", 1, 0.5, 1.0 / 3}};
    betting::BettingPlan plan;
    plan.kind = betting::PlanKind::ProfitRate;
    plan.profitPercent = 10;
    plan.maxMultiple = 200;
    plan.stopAfter = 8;
    plan.capital = 123456;
    result.plan = plan;
    // Saved as an object keyed by plan kind, as the planValues.翻倍 path in the hostile rows shows.
    result.planValues = {"3", "2", "10", "1,2,4"};
    return result;
}

// The sample saved, with one change made to its JSON.
std::string Changed(const std::function<void(json&)>& change)
{
    // Parsing, editing and dumping leaves everything but the one edited member as Sample saves it,
    // so each row tests a single change.
    json document = json::parse(SaveResultJson(Sample()));
    change(document);
    return document.dump();
}

} // namespace

class TestBacktestResultFile : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<SavedResult>("result");
        QTest::newRow("plan with capital") << Sample();
        SavedResult plain = Sample();
        plain.plan.reset();
        QTest::newRow("no plan") << plain;
        SavedResult custom = Sample();
        custom.plan->kind = betting::PlanKind::Custom;
        custom.plan->multiples = {1, 2, 4, 8, 16};
        custom.plan->capital.reset();
        custom.report.cutShort = true;
        // With cutShort set, a requested count of 500 over only three periods must still load.
        custom.report.summary.requested = 500;
        QTest::newRow("custom list, cut short") << custom;
        SavedResult group = Sample();
        group.request = DefaultRequest(MakerKind::GroupSelect);
        group.request.settingsJson = "{}";
        group.report.periods[2].outcome = PeriodOutcome::Stopped;
        // Quotes and full-width punctuation in a message check that strings are escaped and read
        // back unchanged.
        group.report.periods[2].message = "没有可出的号码，\"请\"检查条件。";
        group.report.periods[2].bets = 0;
        group.report.periods[2].cost = 0;
        group.report.periods[2].killers.clear();
        group.report.periods[2].profit = -848;
        // Thirteen values in the summary's declaration order. Only the first period counts as
        // tested, so cost is 1848, return 1000, profit −848 and drawdown 848.
        group.report.summary = {3, 1, 1, 1, 1, 1.0, 1, 0, 924, 1848, 1000, -848, 848};
        // No period keeps killers here, so the filter's counts fall to zero.
        group.report.filters = {{"和值", 0, 0, 800.25}};
        QTest::newRow("group select, a stopped period") << group;
        // Only a request, with an empty report and no plan; it must still save and open.
        SavedResult empty;
        empty.request = DefaultRequest(MakerKind::FiveStar);
        empty.request.periods = 1;
        QTest::newRow("nothing tested") << empty;
        // The plan over a 倍数 of 2 counts it again when opened.
        SavedResult twice = Sample();
        twice.request.multiple = 2;
        twice.plan->baseMultiple = 2;
        QTest::newRow("倍数 2") << twice;
    }

    // What is saved opens exactly as it was, doubles and all.
    void roundTrip()
    {
        QFETCH(SavedResult, result);
        const std::string text = SaveResultJson(result);
        const auto loaded = LoadResultJson(text);
        // error() is only read when the load failed; the ternary keeps an empty message otherwise.
        QVERIFY2(loaded.ok(), loaded.ok() ? "" : loaded.error().message.c_str());
        // The report, plan and planValues are compared with ==, double members exactly.
        QVERIFY(loaded->report == result.report);
        QVERIFY(loaded->plan == result.plan);
        QVERIFY(loaded->planValues == result.planValues);
        QCOMPARE(q(loaded->request.settingsJson), q(result.request.settingsJson));
        QCOMPARE(q(loaded->request.positions.text()), q(result.request.positions.text()));
        QCOMPARE(loaded->request.cost, result.request.cost);
        QCOMPARE(loaded->request.groupSixPrize, result.request.groupSixPrize);
        // Every field of the request, as written again.
        QCOMPARE(q(SaveResultJson(*loaded)), q(text));
    }

    // A file from before the numbers of each kind were kept opens with none kept.
    void olderFileOpens()
    {
        const auto loaded = LoadResultJson(Changed([](json& d) { d.erase("planValues"); }));
        QVERIFY2(loaded.ok(), loaded.ok() ? "" : loaded.error().message.c_str());
        // The missing member comes back as a default SavedResult's, while the plan and the report
        // load unchanged.
        QVERIFY(loaded->planValues == SavedResult{}.planValues);
        QVERIFY(loaded->plan == Sample().plan);
        QVERIFY(loaded->report == Sample().report);
    }

    // The summary, the running profits and the filters' counts are worked out again from the
    // periods: an edit to any of them alone is refused.
    void editedFilesAreRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("hits") << q(Changed([](json& d) { d["report"]["summary"]["hits"] = 2; }));
        QTest::newRow("hit rate") << q(Changed([](json& d) { d["report"]["summary"]["hitRate"] = 0.9; }));
        QTest::newRow("longest miss run")
            << q(Changed([](json& d) { d["report"]["summary"]["longestMissRun"] = 0; }));
        QTest::newRow("mean bets") << q(Changed([](json& d) { d["report"]["summary"]["meanBets"] = 10; }));
        QTest::newRow("total cost") << q(Changed([](json& d) { d["report"]["summary"]["totalCost"] = 100; }));
        QTest::newRow("total return")
            << q(Changed([](json& d) { d["report"]["summary"]["totalReturn"] = 9000; }));
        QTest::newRow("profit") << q(Changed([](json& d) { d["report"]["summary"]["profit"] = 5000; }));
        QTest::newRow("drawdown") << q(
            Changed([](json& d) { d["report"]["summary"]["largestDrawdown"] = 0; }));
        // Only the outcome changes, so the summary's hits and the winnings no longer agree with
        // the periods.
        QTest::newRow("a miss flipped to a hit")
            << q(Changed([](json& d) { d["report"]["periods"][2]["outcome"] = "hit"; }));
        QTest::newRow("a period's winnings")
            << q(Changed([](json& d) { d["report"]["periods"][0]["winnings"] = 90000; }));
        // Period 1 is the skipped one; its running profit must still equal the previous period's.
        QTest::newRow("a running profit")
            << q(Changed([](json& d) { d["report"]["periods"][1]["profit"] = 0; }));
        QTest::newRow("a filter's count")
            << q(Changed([](json& d) { d["report"]["filters"][0]["winnerKills"] = 0; }));
    }
    void editedFilesAreRefused()
    {
        QFETCH(QString, text);
        const auto loaded = LoadResultJson(s(text));
        QVERIFY(!loaded.ok());
        QCOMPARE(q(loaded.error().message), q(kMessageResultTampered));
        // Pins the message text, so a change to the constant shows up here as well.
        QCOMPARE(q(kMessageResultTampered), QString("结果文件的汇总与各期不符，可能已被修改"));
    }

    void hostileFiles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        const std::string whole = SaveResultJson(Sample());
        // Half of a valid file is cut off mid-JSON, giving the same message as an empty file.
        QTest::newRow("truncated") << q(whole.substr(0, whole.size() / 2))
                                   << "结果文件不是完整的 JSON，可能已截断或损坏。";
        QTest::newRow("empty") << ""
                               << "结果文件不是完整的 JSON，可能已截断或损坏。";
        QTest::newRow("a list") << "[1, 2]"
                                << "结果文件中的 内容 应为对象";
        // Valid JSON without the qinglanBacktestResult marker is taken as some other file.
        QTest::newRow("another file") << R"({"sums": [13]})"
                                      << "这不是青岚的回测结果文件。";
        QTest::newRow("wrong version") << q(Changed([](json& d) { d["qinglanBacktestResult"] = 2; }))
                                       << "结果文件的版本不受支持（本程序读版本 1）。";
        QTest::newRow("bets as text")
            << q(Changed([](json& d) { d["report"]["periods"][0]["bets"] = "924"; }))
            << "结果文件中的 report.periods[0].bets 应为整数";
        QTest::newRow("negative bets") << q(Changed([](json& d) { d["report"]["periods"][2]["bets"] = -1; }))
                                       << "结果文件中的 report.periods[2].bets 应在 0 到 100000 之间";
        QTest::newRow("profit as null")
            << q(Changed([](json& d) { d["report"]["periods"][1]["profit"] = nullptr; }))
            << "结果文件中的 report.periods[1].profit 应为数";
        QTest::newRow("unknown outcome")
            << q(Changed([](json& d) { d["report"]["periods"][0]["outcome"] = "win"; }))
            << "结果文件中的 report.periods[0].outcome 应为 hit、miss、skipped 或 stopped";
        QTest::newRow("missing summary")
            << q(Changed([](json& d) { d["report"].erase("summary"); })) << "结果文件缺少 report.summary";
        // A mismatch in the period counts gets its own message rather than kMessageResultTampered.
        QTest::newRow("summary against periods")
            << q(Changed([](json& d) { d["report"]["summary"]["tested"] = 3; }))
            << "结果文件中的 report.summary.tested 等期数与逐期结果不符";
        QTest::newRow("huge draw") << q(Changed([](json& d) {
            d["report"]["periods"][0]["draw"] = std::string(100000, '1');
        })) << "结果文件中的 report.periods[0].draw 过长";
        QTest::newRow("huge killer") << q(Changed([](json& d) {
            d["report"]["periods"][2]["killers"][0] = std::string(100000, 'x');
        })) << "结果文件中的 report.periods[2].killers 应为不太长的一行文字";
        QTest::newRow("a line break in a period")
            << q(Changed([](json& d) { d["report"]["periods"][1]["period"] = "2401\n01006"; }))
            << "结果文件中的 report.periods[1].period 含有控制字符";
        QTest::newRow("huge message")
            << q(Changed([](json& d) { d["report"]["periods"][0]["message"] = std::string(5000, 'x'); }))
            << "结果文件中的 report.periods[0].message 过长";
        // Together with the 5001 row below, this shows the limit is exactly 5000 periods, whatever
        // the list holds.
        QTest::newRow("10^6 periods")
            << q(Changed([](json& d) { d["report"]["periods"] = json(std::vector<int>(1000000, 0)); }))
            << "结果文件中的 report.periods 多于 5000 项";
        QTest::newRow("one period too many")
            << q(Changed([](json& d) { d["report"]["periods"] = json(std::vector<int>(5001, 0)); }))
            << "结果文件中的 report.periods 多于 5000 项";
        // nlohmann cannot hold 1e999 as a number, so a placeholder string is dumped and swapped
        // for the literal in the text.
        QTest::newRow("a number past any type")
            << q(Changed([](json& d) { d["report"]["periods"][1]["cost"] = "@"; })).replace("\"@\"", "1e999")
            << "结果文件中的 report.periods[1].cost 超出数的范围";
        // 7 << 20 blanks stay under the 8 MB file cap, so the settings member is refused by its
        // own shorter limit.
        QTest::newRow("settings of 7 MB")
            << q(Changed([](json& d) { d["request"]["settings"] = std::string(7 << 20, ' '); }))
            << "结果文件中的 request.settings 过长";
        QTest::newRow("a killer that is no filter")
            << q(Changed([](json& d) { d["report"]["periods"][2]["killers"][1] = "跨度"; }))
            << "结果文件中的 report.periods[2].killers 应为 report.filters 中的名称";
        QTest::newRow("killers of 4 KB")
            << q(Changed([](json& d) {
                   // Each of the 32 names is 4000 characters, too long although the list itself is
                   // short.
                   d["report"]["periods"][2]["killers"] = json(std::vector<std::string>(32, std::string(4000, 'x')));
               }))
            << "结果文件中的 report.periods[2].killers 应为不太长的一行文字";
        QTest::newRow("period not an object") << q(Changed([](json& d) { d["report"]["periods"][1] = 7; }))
                                              << "结果文件中的 report.periods[1] 应为对象";
        QTest::newRow("periods beyond the cap") << q(Changed([](json& d) { d["request"]["periods"] = 5001; }))
                                                << "结果文件中的 request.periods 应在 0 到 5000 之间";
        QTest::newRow("request's cost below zero")
            << q(Changed([](json& d) { d["request"]["cost"] = -2; }))
            << "结果文件中的回测条件有误：每注金额应在 0 到 1000000 之间，而不是 -2";
        QTest::newRow("unknown kind") << q(Changed([](json& d) { d["request"]["kind"] = "9x"; }))
                                      << "结果文件中的 request.kind 不是已知的做号类型";
        QTest::newRow("positions of the wrong count")
            << q(Changed([](json& d) { d["request"]["positions"] = "12"; }))
            << "结果文件中的回测条件有误：位数应为 3 位，而不是 '12'";
        // The largest unsigned 64-bit value is reported as out of range, not read as a wrapped
        // negative count.
        QTest::newRow("huge number") << q(Changed([](json& d) {
            d["report"]["periods"][0]["bets"] = 18446744073709551615ULL;
        })) << "结果文件中的 report.periods[0].bets 应在 0 到 100000 之间";
        QTest::newRow("plan kind") << q(Changed([](json& d) { d["plan"]["kind"] = "梭哈"; }))
                                   << "结果文件中的 plan.kind 应为固定、翻倍、利润率或自定义";
        QTest::newRow("plan multiple zero") << q(Changed([](json& d) { d["plan"]["multiple"] = 0; }))
                                            << "结果文件中的 plan.multiple 应在 1 到 1000000000 之间";
        QTest::newRow("a list of multiples with a zero") << q(Changed([](json& d) {
            d["plan"]["multiples"] = {1, 0};
        })) << "结果文件中的 plan.multiples 应为 1 到 1000000000 的整数";
        QTest::newRow("capital as text") << q(Changed([](json& d) { d["plan"]["capital"] = "100"; }))
                                         << "结果文件中的 plan.capital 应为整数";
        QTest::newRow("a kind's number over two lines")
            << q(Changed([](json& d) { d["planValues"]["翻倍"] = "2\n3"; }))
            << "结果文件中的 planValues.翻倍 含有控制字符";
        // One byte over kMostResultFileBytes is refused on size alone, even though the text is all
        // blanks.
        QTest::newRow("larger than the cap")
            << q(std::string(kMostResultFileBytes + 1, ' ')) << "结果文件过大（最多 8 MB）。";
    }

    // A file from anywhere is refused with a sentence naming what is wrong, never half read.
    void hostileFiles()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        const auto loaded = LoadResultJson(s(text));
        QVERIFY(!loaded.ok());
        // The whole message must match, not just its start.
        QCOMPARE(q(loaded.error().message), error);
    }

    // A hostile file within the size a result may have is refused as it is read: the reader
    // never holds much more than the file.
    void hostileFilesCostLittle_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        const std::size_t most = kMostResultFileBytes;
        // Half the cap in opening brackets, then half in closing ones, makes a nesting about four
        // million deep.
        QTest::newRow("4 million lists deep")
            << QByteArray(static_cast<qsizetype>(most / 2), '[') + QByteArray(static_cast<qsizetype>(most / 2), ']')
            << "结果文件有误：嵌套太深";
        // An unknown member whose list grows in three-byte steps until within 8 bytes of the cap;
        // the closing five bytes keep it just under.
        QByteArray empties = "{\"qinglanBacktestResult\": 1, \"junk\": {\"more\": [";
        while (static_cast<std::size_t>(empties.size()) + 8 < most)
            empties += "{},";
        // Lists under members the loader does not know are held to 64 items.
        QTest::newRow("2.6 million empty objects") << empties + "{}]}}" << "结果文件中的 junk.more 多于 64 项";
        // Every list and object within its own bound, millions of values in all.
        QByteArray lists;
        // 60 members, each a list of exactly 64 empty objects (63 followed by commas and one
        // last), so no single list or object passes a bound.
        for (int key = 0; key < 60; ++key) {
            lists += "\"k" + QByteArray::number(key) + "\": [";
            for (int item = 0; item < 63; ++item)
                lists += "{},";
            lists += "{}],";
        }
        lists.chop(1);
        QByteArray many = "{\"qinglanBacktestResult\": 1, \"report\": {\"periods\": [";
        // Copies of that object fill the periods list to within 16 bytes of the cap; each copy is
        // large enough that the list stays far below 5000 periods, so only the total count of
        // values can trip.
        while (static_cast<std::size_t>(many.size() + lists.size()) + 16 < most)
            many += "{" + lists + "},";
        many.chop(1);
        QTest::newRow("2.7 million values in bounded lists") << many + "]}}" << "结果文件有误：多于";
        QByteArray periods = "{\"qinglanBacktestResult\": 1, \"report\": {\"periods\": [";
        // Millions of empty periods in one list; the refusal must come from the 5000-period limit
        // while reading.
        while (static_cast<std::size_t>(periods.size()) + 8 < most)
            periods += "{},";
        QTest::newRow("a period list of millions") << periods + "{}]}}" << "结果文件中的 report.periods 多于 5000 项";
    }
    void hostileFilesCostLittle()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        const std::string file = text.toStdString();
        // Result has to hold something before the lambda assigns it, so it starts as an error.
        Result<SavedResult> loaded = Error{""};
        const long long peak = allocation_count::PeakGrowthBytes([&] { loaded = LoadResultJson(file); });
        QVERIFY(!loaded.ok());
        // Only the start of the message is fixed, since the total-count message carries more after
        // it.
        QVERIFY2(q(loaded.error().message).startsWith(error), loaded.error().message.c_str());
        // 16LL << 20 is 16 MB, the most the load may grow the heap by while refusing the file.
        QVERIFY2(peak <= 16LL << 20, qPrintable(QString::number(peak)));
    }
};

// Builds main without creating a Qt application object.
QTEST_APPLESS_MAIN(TestBacktestResultFile)
#include "TestBacktestResultFile.moc"
