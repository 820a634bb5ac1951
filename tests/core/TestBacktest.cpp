/*
 * Tests of RunBacktest, which replays a maker's settings over a history of draws, one period after
 * another, and reports each period's bets, hit or miss and blamed filters, a money summary and a
 * tally per filter. Histories are handed over newest first, index 0 being the latest draw, and
 * "——" marks a draw with no result that is skipped. Hand-worked tables pin the exact report lines
 * and figures for small histories. A plain reckoning rebuilds the whole report for generated
 * histories by running the maker itself on what came before each period. Most checks run both
 * BacktestMethod::Shared and BacktestMethod::PerPeriod and demand the same output. Request
 * validation, the hindsight notice, the extraction hint, progress and cancelling, and CSV output
 * are covered too.
 */
#include "TestSupport.h"
#include "backtest/Backtest.h"
#include "makers/FiveStarMaker.h"
#include "makers/FourStarMaker.h"
#include "makers/GroupSelectMaker.h"
#include "makers/MakerSettingsJson.h"
#include "makers/ThreeStarMaker.h"
#include "makers/TwoStarMaker.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <random>

using namespace qinglan;
using namespace qinglan::backtest;

namespace {

// Oldest first as written; RunBacktest reads it newest first.
std::vector<HistoryDraw> HandMadeHistory()
{
    // "——" stands for a period with no result, which the back-test reports as skipped.
    const std::vector<HistoryDraw> oldestFirst = {
        {"240101001", "12345"}, {"240101002", "67890"}, {"240101003", "——"},    {"240101004", "11223"},
        {"240101005", "45645"}, {"240101006", "98223"}, {"240101007", "05823"},
    };
    // Reversed so that index 0 is 240101007, the newest draw.
    return {oldestFirst.rbegin(), oldestFirst.rend()};
}

// The draws, oldest first, as the periods 250101001, 250101002 …; newest first as RunBacktest reads it.
std::vector<HistoryDraw> HistoryOf(const QString& draws)
{
    // Each draw is inserted at the front, so the last one given ends up at index 0, the newest.
    // Periods count from 1, zero-padded to three digits: the first of "11223 45645" is 250101001.
    std::vector<HistoryDraw> newestFirst;
    const QStringList numbers = draws.split(' ');
    for (int i = 0; i < numbers.size(); ++i)
        newestFirst.insert(newestFirst.begin(),
                           {s(QString("250101%1").arg(i + 1, 3, 10, QChar('0'))), s(numbers[i])});
    return newestFirst;
}

const makers::FiveStarTable& Table()
{
    // A function-local static builds the classified table once for the whole test run; every
    // RunBacktest and five-star maker call shares it through a pointer.
    static const auto table = makers::ClassifiedFiveStarTable();
    return table;
}

// Random draws, oldest first as periods 250000000 …, newest first as returned: now and then no
// result, and now and then a draw repeating one seven periods older, so that recent numbers hit.
std::vector<HistoryDraw> GeneratedHistory(int count, unsigned seed)
{
    std::vector<HistoryDraw> history;
    std::mt19937 random(seed);
    for (int i = 0; i < count; ++i) {
        char number[8];
        // random() % 100000 printed with "%05u" always gives five digits, with leading zeros;
        // eight bytes hold them and the terminator.
        std::snprintf(number, sizeof number, "%05u", static_cast<unsigned>(random() % 100000));
        // Indices 5, 42, 79 … (i % 37 == 5) get no result, so every run of a few dozen periods
        // holds skipped ones.
        history.push_back({std::to_string(250000000 + i), i % 37 == 5 ? "——" : number});
    }
    // Every eleventh draw takes the number of the draw seven indices on, so that draw finds its
    // own number seven periods back and the recent-number filters sometimes blame themselves for
    // killing the winner.
    for (int i = 0; i + 7 < count; i += 11)
        history[static_cast<std::size_t>(i)].number = history[static_cast<std::size_t>(i) + 7].number;
    // Returned reversed, so index 0 carries the largest period name and is read as the newest.
    return {history.rbegin(), history.rend()};
}

// A back-test worked out the plain way, for the report to be held against: the maker run on the
// history as it stood before each period, the hit decided here, the money counted here, and a
// filter blamed when the maker with that filter alone, the winner its only candidate (group
// select: every number), drops it.

Result<makers::MakerOutcome> MakeWith(const makers::TwoStarSettings& s, const makers::FiveStarTable*)
{
    // The overload set lets the templated reckoning call the right maker from the settings type
    // alone; only the five-star maker uses the table.
    return makers::MakeTwoStar(s);
}
Result<makers::MakerOutcome> MakeWith(const makers::ThreeStarSettings& s, const makers::FiveStarTable*)
{
    return makers::MakeThreeStar(s);
}
Result<makers::MakerOutcome> MakeWith(const makers::FourStarSettings& s, const makers::FiveStarTable*)
{
    return makers::MakeFourStar(s);
}
Result<makers::MakerOutcome> MakeWith(const makers::FiveStarSettings& s, const makers::FiveStarTable* table)
{
    return makers::MakeFiveStar(s, table, nullptr);
}
Result<makers::MakerOutcome> MakeWith(const makers::GroupSelectSettings& s, const makers::FiveStarTable*)
{
    // The group-select maker returns an outcome and a notice rather than a Result. A missing
    // outcome becomes an Error carrying the notice text, or "no outcome" when there is no notice
    // either.
    auto run = makers::MakeGroupSelect(s);
    if (!run.outcome)
        return Error{run.notice ? run.notice->text : std::string("no outcome")};
    return *run.outcome;
}

template <class S> Result<S> LoadJson(const std::string& json)
{
    // The parser is chosen at compile time from the settings type; any type that is none of the
    // first four falls through to the group-select parser.
    if constexpr (std::is_same_v<S, makers::TwoStarSettings>)
        return makers::TwoStarSettingsFromJson(json);
    else if constexpr (std::is_same_v<S, makers::ThreeStarSettings>)
        return makers::ThreeStarSettingsFromJson(json);
    else if constexpr (std::is_same_v<S, makers::FourStarSettings>)
        return makers::FourStarSettingsFromJson(json);
    else if constexpr (std::is_same_v<S, makers::FiveStarSettings>)
        return makers::FiveStarSettingsFromJson(json);
    else
        return makers::GroupSelectSettingsFromJson(json);
}

// A filter as the reckoning knows it: the name to match against the maker's kills, its JSON
// members, and an optional refill.
template <class S> struct OracleFilter
{
    std::string name; // as the maker counts its kills
    std::string json; // its members of the settings
    // Fills its box from the draws before the period, newest first, as the extraction button does.
    std::function<void(S&, const std::vector<std::string>&)> refill;
};

// Everything one reckoning needs. Positions are the digits 1 to 5 of the draw to test, and the
// filters may be listed in any order, since they are found by name.
template <class S> struct OracleCase
{
    MakerKind kind;
    std::string positions;
    std::string base;       // the members of the base, or nothing
    std::string refillJson; // the "refill" member telling the back-test how the boxes were filled
    std::vector<OracleFilter<S>> filters;
};

std::vector<std::string> Newest(const std::vector<std::string>& before, int count)
{
    // Takes the first count entries, which are the newest, clipped to the size of the list; asking
    // for 20 of 7 gives all 7.
    return {before.begin(), before.begin() + std::min<std::ptrdiff_t>(count, std::ssize(before))};
}

std::vector<std::string> Entries(const std::string& result)
{
    std::vector<std::string> entries;
    // Entries are split on single spaces with empty parts dropped, so a doubled space adds no
    // entry, while a repeated bet stays two entries.
    for (const auto& entry : QString::fromStdString(result).split(' ', Qt::SkipEmptyParts))
        entries.push_back(s(entry));
    return entries;
}

bool Holds(const std::string& result, const std::string& entry)
{
    const auto entries = Entries(result);
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

// Builds a JSON object from member fragments, skipping empty ones. For example Joined({"\"a\": 1",
// "", "\"b\": 2"}) gives {"a": 1, "b": 2}, and all-empty parts give {}.
std::string Joined(std::initializer_list<std::string> parts)
{
    std::string json = "{";
    for (const auto& part : parts) {
        if (part.empty())
            continue;
        json += (json.size() > 1 ? ", " : "") + part;
    }
    return json + "}";
}

// Compares the report with the plain reckoning, field by field; false with a QTest failure.
template <class S>
void CheckAgainstOracle(const OracleCase<S>& c, const std::vector<HistoryDraw>& history, int periods)
{
    // Group select is paid differently and sorts its winner, so several steps below branch on this
    // flag.
    constexpr bool group = std::is_same_v<S, makers::GroupSelectSettings>;
    std::string filterJson;
    for (const auto& f : c.filters)
        if (!f.json.empty())
            filterJson += (filterJson.empty() ? "" : ", ") + f.json;
    // The settings are the base, then every filter's members, then the refill member, joined into
    // one object. Money figures that differ from the defaults (2 a bet, 3 times, prize 900 or 300,
    // group-six prize 150) make the expected winnings and costs depend on each one being read.
    auto request = DefaultRequest(c.kind);
    request.settingsJson = Joined({c.base, filterJson, c.refillJson});
    request.positions = PositionSet::parse(c.positions).value();
    request.periods = periods;
    request.refill = true;
    request.cost = 2;
    request.multiple = 3;
    request.prize = group ? 300 : 900;
    request.groupSixPrize = 150;
    // Runs with the default control and method; the reckoning below has to match it field by
    // field.
    const auto report = RunBacktest(request, history, &Table());
    QVERIFY2(report.ok(), report.ok() ? "" : report.error().message.c_str());

    std::vector<BacktestPeriod> expected;
    std::vector<std::string> names; // the maker's order
    std::map<std::string, int> blamed;
    std::map<std::string, long long> killedFirst;
    double balance = 0, peak = 0, drawdown = 0, totalCost = 0, totalReturn = 0;
    long long allBets = 0;
    int tested = 0, skipped = 0, hits = 0, hitRun = 0, missRun = 0, longestHit = 0, longestMiss = 0;
    // k runs from periods - 1 down to 0, so the oldest tested period comes first, which is the
    // order of the report. periods must not exceed the history's size.
    for (int k = periods - 1; k >= 0; --k) {
        const auto& draw = history[static_cast<std::size_t>(k)];
        BacktestPeriod period;
        period.period = draw.period;
        period.draw = draw.number;
        // A skipped period still shows the balance so far as its profit, and counts toward neither
        // the runs of hits nor those of misses.
        if (!IsDrawNumber(draw.number)) {
            period.outcome = PeriodOutcome::Skipped;
            period.profit = balance;
            ++skipped;
            expected.push_back(period);
            continue;
        }
        // The draws before period k are those at higher indices, newest first, starting with k +
        // 1, the one just before. Skipped draws stay in, as the extraction button would see them.
        std::vector<std::string> before;
        for (std::size_t i = static_cast<std::size_t>(k) + 1; i < history.size(); ++i)
            before.push_back(history[i].number);

        // The settings are reloaded every period, so a box refilled for one period cannot carry
        // over into the next.
        const auto loaded = LoadJson<S>(request.settingsJson);
        QVERIFY(loaded.ok());
        S settings = loaded.value();
        for (const auto& f : c.filters) {
            if (f.refill)
                f.refill(settings, before);
        }
        const auto made = MakeWith(settings, &Table());
        QVERIFY2(made.ok(), made.ok() ? "" : made.error().message.c_str());
        std::vector<std::string> namesNow;
        // Kill counts are added up per name for the mean-killed figure. The first period fixes the
        // maker's filter order, and every later period must report the same names in the same
        // order.
        for (const auto& kill : made->kills) {
            namesNow.push_back(kill.name);
            killedFirst[kill.name] += kill.killed;
        }
        if (names.empty())
            names = namesNow;
        QVERIFY(namesNow == names);

        // The draw at the positions; a group bet writes its digits ascending and holds no 豹子.
        std::string winner;
        // Position '1' is the first digit of the draw. For example positions "234" on 45645 give
        // "564".
        for (const char p : c.positions)
            winner += draw.number[static_cast<std::size_t>(p - '1')];
        bool possible = true, groupThree = false;
        if (group) {
            // A group winner is sorted ascending, so "564" becomes "456". Three equal digits (豹子)
            // can never be hit; exactly two equal digits make a 组三.
            std::sort(winner.begin(), winner.end());
            possible = !(winner[0] == winner[1] && winner[1] == winner[2]);
            groupThree = possible && (winner[0] == winner[1] || winner[1] == winner[2]);
        }
        const bool hit = possible && Holds(made->result, winner);

        // The filters that each alone drop the winner.
        for (const auto& name : names) {
            // Every filter the maker reports has to appear in the case; the failure message names
            // the one that does not.
            const auto f = std::find_if(c.filters.begin(), c.filters.end(),
                                        [&name](const auto& f) { return f.name == name; });
            QVERIFY2(f != c.filters.end(), name.c_str());
            // A 豹子 winner is blamed on no filter, since no bet could hold it.
            if (!possible)
                continue;
            // The winner as the typed base; a test the maker does not run on a typed base (the
            // five-star table's) on base rows holding the winner's digits, one a row. A winner the
            // full run kept passed every test, so only a dropped one needs the longer way.
            const auto alone = [&](const std::string& base) -> Result<makers::MakerOutcome> {
                const auto loadedAlone = LoadJson<S>(Joined({base, f->json}));
                if (!loadedAlone.ok())
                    return loadedAlone.error();
                S settingsAlone = loadedAlone.value();
                if (f->refill)
                    f->refill(settingsAlone, before);
                return MakeWith(settingsAlone, &Table());
            };
            const auto runs = [&name](const Result<makers::MakerOutcome>& run) {
                return run.ok() && std::any_of(run->kills.begin(), run->kills.end(),
                                               [&name](const auto& kill) { return kill.name == name; });
            };
            // The non-group trial bets the winner alone as the typed base; group select has no
            // typed base and runs over every number.
            auto run = alone(group ? std::string() : "\"typed\": \"" + winner + "\"");
            // Only a filter that did not run on a typed base and a winner that was missed need the
            // second trial. The base then gives one digit per row, so "823" becomes "rows": ["8",
            // "2", "3"].
            if (!group && !runs(run) && !hit) {
                std::string rows;
                for (const char digit : winner)
                    rows += std::string(rows.empty() ? "" : ", ") + "\"" + digit + "\"";
                run = alone("\"rows\": [" + rows + "]");
            }
            QVERIFY2(run.ok(), run.ok() ? "" : run.error().message.c_str());
            // The filter must have run in its trial unless the period was a hit, when nothing
            // needs blaming.
            QVERIFY2(runs(run) || hit, name.c_str());
            // Blamed when the filter, run alone, drops the winner. Several filters can be blamed
            // for one period, in the maker's order.
            if (!Holds(run->result, winner)) {
                period.killers.push_back(name);
                ++blamed[name];
            }
        }

        period.outcome = hit ? PeriodOutcome::Hit : PeriodOutcome::Miss;
        period.bets = static_cast<long long>(Entries(made->result).size());
        // Cost is bets × 2 a bet × 3 times; for example 925 bets cost 5550.
        period.cost = static_cast<double>(period.bets) * 2 * 3;
        // A 组六 group hit pays the group-six prize of 150 × 3 = 450. Every other hit, 组三 included,
        // pays the request's prize × 3: 2700 for a star maker and 900 for group select.
        period.winnings = hit ? (group && !groupThree ? 150.0 : request.prize) * 3 : 0;
        balance += period.winnings - period.cost;
        peak = std::max(peak, balance);
        // The drawdown is the largest fall below the running peak. The peak starts at 0, so a run
        // that only loses measures its whole loss.
        drawdown = std::max(drawdown, peak - balance);
        period.profit = balance;
        expected.push_back(period);

        ++tested;
        allBets += period.bets;
        totalCost += period.cost;
        totalReturn += period.winnings;
        hits += hit ? 1 : 0;
        // A miss ends the run of hits and a hit ends the run of misses. Skipped periods never
        // reach this point, so they break neither run.
        hitRun = hit ? hitRun + 1 : 0;
        missRun = hit ? 0 : missRun + 1;
        longestHit = std::max(longestHit, hitRun);
        longestMiss = std::max(longestMiss, missRun);
    }

    QCOMPARE(report->periods.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& got = report->periods[i];
        const auto& want = expected[i];
        const QByteArray where = QByteArray::fromStdString(want.period);
        // Each failure message starts with the period's name, so the failing period can be found
        // in the output.
        QVERIFY2(got.period == want.period && got.draw == want.draw, where);
        QVERIFY2(got.outcome == want.outcome, where);
        QVERIFY2(got.bets == want.bets, where);
        QVERIFY2(got.killers == want.killers, where + " " + q(KillersText(got)).toUtf8());
        QVERIFY2(got.cost == want.cost && got.winnings == want.winnings, where);
        // Money is compared exactly; both sides build it from the same products and sums in the
        // same order.
        QVERIFY2(got.profit == want.profit, where + " " + QByteArray::number(got.profit));
        QVERIFY2(got.message.empty(), where);
    }

    const auto& summary = report->summary;
    QCOMPARE(summary.requested, periods);
    QCOMPARE(summary.tested, tested);
    QCOMPARE(summary.skipped, skipped);
    QCOMPARE(summary.stopped, 0);
    QCOMPARE(summary.hits, hits);
    // The rates and means divide by the number of tested periods, which the final checks require
    // to be above 0.
    QCOMPARE(summary.hitRate, static_cast<double>(hits) / tested);
    QCOMPARE(summary.longestHitRun, longestHit);
    QCOMPARE(summary.longestMissRun, longestMiss);
    QCOMPARE(summary.meanBets, static_cast<double>(allBets) / tested);
    QCOMPARE(summary.totalCost, totalCost);
    QCOMPARE(summary.totalReturn, totalReturn);
    QCOMPARE(summary.profit, balance);
    QCOMPARE(summary.largestDrawdown, drawdown);

    // Every filter of the maker, most blamed first, the maker's order among equals.
    std::vector<std::string> order = names;
    // stable_sort keeps the maker's order among filters blamed equally often. blamed[] adds a zero
    // entry for a filter never blamed, so every filter of the maker is listed.
    std::stable_sort(order.begin(), order.end(),
                     [&blamed](const std::string& a, const std::string& b) { return blamed[a] > blamed[b]; });
    QCOMPARE(report->filters.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto& tally = report->filters[i];
        QCOMPARE(q(tally.name), q(order[i]));
        QCOMPARE(tally.winnerKills, blamed[order[i]]);
        QCOMPARE(tally.share, static_cast<double>(blamed[order[i]]) / tested);
        // The mean killed is taken over tested periods from what each filter killed in the full
        // runs, not in the trials.
        QCOMPARE(tally.meanKilled, static_cast<double>(killedFirst[order[i]]) / tested);
    }
    // The run is worth comparing: hits, misses, skipped periods and blamed filters.
    QVERIFY(hits > 0 && hits < tested);
    QVERIFY(skipped > 0);
    QVERIFY(!blamed.empty());
}

// Recent numbers at the positions, from the newest `periods` draws before the period.
template <class S> auto RecentAt(int periods, const char* positions)
{
    // Captures the period count and a pointer to the positions literal, parses the positions at
    // each call, and reads the newest periods the way an extraction with those settings would.
    return [periods, positions](S& s, const std::vector<std::string>& before) {
        s.recent = makers::CollectRecent(Newest(before, periods), PositionSet::parse(positions).value());
    };
}

BacktestRequest Request(const QString& kind, const QString& json, bool refill, int periods, int multiple)
{
    // The kind must be a known maker name, since the looked-up kind is dereferenced unchecked.
    // Cost, prize and positions keep the maker's defaults.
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
    // Ten space-separated figures. The counts are printed plainly and the money figures and means
    // through MoneyText, so "923.5" and "-5388" read as the report would show them.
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

// Each slot is one QtTest case; the _data slots build the tables their namesake slots fetch.
class TestBacktest : public QObject
{
    Q_OBJECT

private slots:
    // Worked out by hand on the history 12345 67890 —— 11223 45645 98223 05823 (oldest first),
    // testing the five newest periods (the oldest of them "——"). See the notes of each row.
    void handMadeHistory_data()
    {
        // The figures column reads as Figures writes it. Row one's "4 1 2 2 2 923.5 7388 2000
        // -5388 5388" means: four tested, one skipped, two hits, runs of two each, (924 + 924 +
        // 923 + 923) / 4 = 923.5 bets, 3694 bets at 2 = 7388 spent, two hits at 1000 = 2000 won,
        // and a profit of -5388 that is also the drawdown, since the balance never rose above 0.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("refill");
        QTest::addColumn<int>("multiple");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("figures");
        QTest::addColumn<QStringList>("filters");
        // Another history, oldest first (none: the hand-made one), and "cost prize" (none: the defaults).
        QTest::addColumn<QString>("draws");
        QTest::addColumn<QString>("money");

        // Sum 13 kills 75 numbers; the recent numbers of the two draws before each period (百十个)
        // kill 890, 223, 645 223, 223 645.
        const QString three = R"({"sums": [13], "refill": {"recent": {"periods": 2}}})";
        // 近期开出号 kills 1, 1, 2 and 2 numbers over the four tested periods, so its tally is 6 / 4 =
        // 1.5.
        QTest::newRow("3x refill") << "3x" << three << true << 1
                                   << QStringList{"240101003 —— 跳过", "240101004 11223 924注 中",
                                                  "240101005 45645 924注 中",
                                                  "240101006 98223 923注 挂 误杀：近期开出号",
                                                  "240101007 05823 923注 挂 误杀：和值"}
                                   << "4 1 2 2 2 923.5 7388 2000 -5388 5388"
                                   << QStringList{"和值 1 75", "近期开出号 1 1.5"} << QString() << QString();
        // The recent box stays empty as typed: 223 hits in period 6.
        QTest::newRow("3x as typed") << "3x" << three << false << 1
                                     << QStringList{"240101003 —— 跳过", "240101004 11223 925注 中",
                                                    "240101005 45645 925注 中", "240101006 98223 925注 中",
                                                    "240101007 05823 925注 挂 误杀：和值"}
                                     << "4 1 3 3 1 925 7400 3000 -4400 4400" << QStringList{"和值 1 75"}
                                     << QString() << QString();
        // Span 0 kills the ten pairs; the newest older draw's 十个 is "——" for period 4 (box empty),
        // then 23, 45, 23. Two bets of 2 元 each time, a hit pays 100 × 2.
        QTest::newRow("2x refill, multiple 2")
            << "2x"
            << R"({"spans": [0], "refill": {"recent": {"periods": 1, "positions": "45"}}})" << true << 2
            << QStringList{"240101003 —— 跳过", "240101004 11223 90注 中", "240101005 45645 89注 中",
                           "240101006 98223 89注 中", "240101007 05823 89注 挂 误杀：近期开出号"}
            << "4 1 3 3 1 89.25 1428 600 -828 828" << QStringList{"近期开出号 1 0.75", "跨度 0 10"}
            << QString() << QString();
        // The road box from the newest older draw's 后四: none, 1220, 2012, 2220 (108 numbers each);
        // 5823 has the road 2220.
        QTest::newRow("4x refill") << "4x"
                                   << R"({"refill": {"roadText": {"periods": 1, "positions": "2345"}}})"
                                   << true << 1
                                   << QStringList{"240101003 —— 跳过", "240101004 11223 10000注 中",
                                                  "240101005 45645 9892注 中", "240101006 98223 9892注 中",
                                                  "240101007 05823 9892注 挂 误杀：012路"}
                                   << "4 1 3 3 1 9919 79352 30000 -49352 49352" << QStringList{"012路 1 81"}
                                   << QString() << QString();
        // Refill is off and no road is typed, so the 012路 filter never runs. All 10000 numbers are
        // bet every period, every period hits, and there is no filter to list.
        QTest::newRow("4x as typed") << "4x"
                                     << R"({"refill": {"roadText": {"periods": 1}}})" << false << 1
                                     << QStringList{"240101003 —— 跳过", "240101004 11223 10000注 中",
                                                    "240101005 45645 10000注 中",
                                                    "240101006 98223 10000注 中",
                                                    "240101007 05823 10000注 中"}
                                     << "4 1 4 4 0 10000 80000 40000 -40000 40000" << QStringList{}
                                     << QString() << QString();
        // 直落 of at least two positions against the newest numeric older draw (67890, 11223, 45645,
        // 98223) kills 8146 numbers first; of the ten numbers of span 0 it leaves 10, 8, 8, 9.
        // Recent numbers of one draw are the latest draw, which 重号 has killed already.
        const QString five =
            R"({"repeat": 2, "latestDraw": "05823", "spans": [0], "refill": {"recent": {"periods": 1}}})";
        // The tally of 跨度 is (10 + 8 + 8 + 9) / 4 = 8.75. 近期开出号 is listed with 0 kills, since 重号
        // has already taken its only number.
        QTest::newRow("5x refill") << "5x" << five << true << 1
                                   << QStringList{"240101003 —— 跳过", "240101004 11223 91844注 中",
                                                  "240101005 45645 91846注 中", "240101006 98223 91846注 中",
                                                  "240101007 05823 91845注 挂 误杀：重号"}
                                   << "4 1 3 3 1 91845.25 734762 300000 -434762 434762"
                                   << QStringList{"重号 1 8146", "跨度 0 8.75", "近期开出号 0 0"} << QString()
                                   << QString();
        // The latest draw the file was saved with plays no part: one saved without it tests the same.
        QTest::newRow("5x refill, saved without a latest draw")
            << "5x"
            << R"({"repeat": 2, "spans": [0], "refill": {"recent": {"periods": 1}}})" << true << 1
            << QStringList{"240101003 —— 跳过", "240101004 11223 91844注 中", "240101005 45645 91846注 中",
                           "240101006 98223 91846注 中", "240101007 05823 91845注 挂 误杀：重号"}
            << "4 1 3 3 1 91845.25 734762 300000 -434762 434762"
            << QStringList{"重号 1 8146", "跨度 0 8.75", "近期开出号 0 0"} << QString() << QString();
        // As saved: 直落 against 05823 kills 11223, 98223 and 05823 itself.
        QTest::newRow("5x as typed") << "5x" << five << false << 1
                                     << QStringList{"240101003 —— 跳过",
                                                    "240101004 11223 91844注 挂 误杀：重号",
                                                    "240101005 45645 91844注 中",
                                                    "240101006 98223 91844注 挂 误杀：重号",
                                                    "240101007 05823 91844注 挂 误杀：重号"}
                                     << "4 1 1 1 2 91844 734752 100000 -634752 634752"
                                     << QStringList{"重号 3 8146", "跨度 0 10"} << QString() << QString();
        // Sum 7 kills 8 of the 210 group numbers, 223 among them; 456 and 238 are 组六 (160 元).
        QTest::newRow("zx") << "zx"
                            << R"({"sums": [7]})" << true << 1
                            << QStringList{"240101003 —— 跳过", "240101004 11223 202注 挂 误杀：和值",
                                           "240101005 45645 202注 中", "240101006 98223 202注 挂 误杀：和值",
                                           "240101007 05823 202注 中"}
                            << "4 1 2 1 1 202 1616 320 -1296 1296" << QStringList{"和值 2 8"} << QString()
                            << QString();
        // 组三 and 组六 hits are paid their own prizes, a 豹子 is held by no bet: 223 and 112 pay 320,
        // 456 pays 160, 777 misses with no filter to blame. Span 9 kills the 10 numbers 0x9, 009 and
        // 099, 909's 099 among them: 200 bets of 2 元 each period.
        QTest::newRow("zx 组三, 组六 and 豹子")
            << "zx"
            << R"({"spans": [9]})" << true << 1
            << QStringList{"250101001 11223 200注 中", "250101002 45645 200注 中", "250101003 77777 200注 挂",
                           "250101004 90909 200注 挂 误杀：跨度", "250101005 12121 200注 中"}
            << "5 0 3 2 2 200 2000 800 -1200 1200" << QStringList{"跨度 1 10"}
            << "11223 45645 77777 90909 12121" << QString();
        // Sum 0 kills 000 only: 999 bets of 1 元. Three hits of 1800 take the profit to 2403, two
        // misses bring it down to 405: 1998 below the peak, though never below 0.
        QTest::newRow("3x drawdown from the peak")
            << "3x"
            << R"({"sums": [0]})" << true << 1
            << QStringList{"250101001 99999 999注 中", "250101002 12345 999注 中", "250101003 12345 999注 中",
                           "250101004 00000 999注 挂 误杀：和值", "250101005 00000 999注 挂 误杀：和值"}
            << "5 0 3 3 2 999 4995 5400 405 1998" << QStringList{"和值 2 1"}
            << "99999 12345 12345 00000 00000"
            << "1 1800";
        // 823 has the sum 13 and the span 6: each filter alone kills it, both are counted. Sum 13 kills
        // 75 numbers, span 6 144, 12 of them with the sum 13: 793 bets.
        QTest::newRow("3x two filters kill the winner")
            << "3x"
            << R"({"sums": [13], "spans": [6]})" << true << 1
            << QStringList{"250101001 55555 793注 中", "250101002 05823 793注 挂 误杀：和值、跨度"}
            << "2 0 1 1 1 793 3172 1000 -2172 2172" << QStringList{"和值 1 75", "跨度 1 132"} << "55555 05823"
            << QString();
    }

    // Every row tests the five newest periods and runs both methods, which must give identical
    // lines, figures and filters; a "cost prize" column overrides the two money defaults.
    void handMadeHistory()
    {
        QFETCH(QString, kind);
        QFETCH(QString, json);
        QFETCH(bool, refill);
        QFETCH(int, multiple);
        QFETCH(QStringList, lines);
        QFETCH(QString, figures);
        QFETCH(QStringList, filters);
        QFETCH(QString, draws);
        QFETCH(QString, money);
        auto request = Request(kind, json, refill, 5, multiple);
        if (!money.isEmpty()) {
            request.cost = money.section(' ', 0, 0).toDouble();
            request.prize = money.section(' ', 1, 1).toDouble();
        }
        const auto history = draws.isEmpty() ? HandMadeHistory() : HistoryOf(draws);
        for (const auto method : {BacktestMethod::Shared, BacktestMethod::PerPeriod}) {
            const auto report = RunBacktest(request, history, &Table(), {}, method);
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
        const auto request =
            Request("3x", R"({"sums": [13], "refill": {"recent": {"periods": 2}}})", true, 10, 1);
        // With no table given, three-star runs still work.
        const auto report = RunBacktest(request, HandMadeHistory(), nullptr);
        QVERIFY(report.ok());
        QCOMPARE(report->periods.size(), std::size_t{7});
        // The oldest period has no draws behind it, so its recent box is empty and none of its 925
        // bets is killed by it.
        QCOMPARE(q(PeriodLine(report->periods[0])), QString("240101001 12345 925注 中"));
        QCOMPARE(q(PeriodLine(report->periods[1])), QString("240101002 67890 924注 中"));
        QCOMPARE(report->summary.requested, 10);
        QCOMPARE(report->summary.tested, 6);
        // The skipped "——" does not break the run of hits 1, 2, 4, 5.
        QCOMPARE(report->summary.longestHitRun, 4);
        // The two misses are the last two periods, as in the "3x refill" row.
        QCOMPARE(report->summary.longestMissRun, 2);
    }

    void settingsThatStopGeneration_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("message");
        // Each row's settings stop the maker before any period is tested; the error need only
        // start with the listed text, so fuller messages still pass.
        QTest::newRow("compound") << "3x"
                                  << R"({"compound": "12*34"})"
                                  << "杀复式数据格式不正确。";
        QTest::newRow("banker without count") << "5x"
                                              << R"({"bankerDigits": "3"})"
                                              << "您选择了胆码,但没有选择中出胆数。";
        QTest::newRow("no group kind") << "zx"
                                       << R"({"kinds": []})"
                                       << "组三或组六最少要选择一种。";
        QTest::newRow("not the maker's file") << "2x"
                                              << R"({"roadText": "0"})"
                                              << "未知的键 \"roadText\"";
        QTest::newRow("refill of a box no button fills") << "3x"
                                                         << R"({"refill": {"sums": {"periods": 3}}})"
                                                         << "键 \"refill\"：\"sums\" 不是提取能填的框";
    }
    void settingsThatStopGeneration()
    {
        QFETCH(QString, kind);
        QFETCH(QString, json);
        QFETCH(QString, message);
        for (const auto method : {BacktestMethod::Shared, BacktestMethod::PerPeriod}) {
            const auto report =
                RunBacktest(Request(kind, json, true, 5, 1), HandMadeHistory(), &Table(), {}, method);
            QVERIFY(!report.ok());
            QVERIFY2(q(report.error().message).startsWith(message), report.error().message.c_str());
        }
    }

    void emptyHistory()
    {
        // An empty history is refused with its own message rather than yielding a report of no
        // periods.
        const auto report = RunBacktest(Request("2x", "{}", true, 5, 1), {}, nullptr);
        QVERIFY(!report.ok());
        QCOMPARE(q(report.error().message), q(kMessageNoHistoryToTest));
    }

    void badRequests_data()
    {
        QTest::addColumn<QString>("positions");
        QTest::addColumn<int>("periods");
        QTest::addColumn<QString>("field");
        // "cost prize multiple groupSixPrize", the caps of the window's boxes and the tool's options.
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("message");
        const QString fine = "2 1000 1 0";
        // An empty expected message checks the field named and nothing else.
        QTest::newRow("two positions for three-star") << "45" << 5 << "positions" << fine << "";
        QTest::newRow("no period") << "345" << 0 << "periods" << fine << "回测期数应在 1 到 5000 之间，而不是 0";
        QTest::newRow("too many periods") << "345" << kMostPeriods + 1 << "periods" << fine << "";
        QTest::newRow("cost nan") << "345" << 5 << "cost"
                                  << "nan 1000 1 0"
                                  << "每注金额应在 0 到 1000000 之间，而不是 nan";
        QTest::newRow("cost inf") << "345" << 5 << "cost"
                                  << "inf 1000 1 0"
                                  << "每注金额应在 0 到 1000000 之间，而不是 inf";
        QTest::newRow("cost below 0") << "345" << 5 << "cost"
                                      << "-0.5 1000 1 0"
                                      << "";
        QTest::newRow("cost over the cap") << "345" << 5 << "cost"
                                           << "1000000.5 1000 1 0"
                                           << "每注金额应在 0 到 1000000 之间，而不是 1000000.5";
        QTest::newRow("multiple 0") << "345" << 5 << "multiple"
                                    << "2 1000 0 0"
                                    << "";
        QTest::newRow("multiple over the cap") << "345" << 5 << "multiple"
                                               << "2 1000 100001 0"
                                               << "倍数应在 1 到 100000 之间，而不是 100001";
        QTest::newRow("prize over the cap") << "345" << 5 << "prize"
                                            << "2 1e12 1 0"
                                            << "奖金应在 0 到 1000000000 之间，而不是 1000000000000";
        QTest::newRow("prize nan") << "345" << 5 << "prize"
                                   << "2 nan 1 0"
                                   << "";
        QTest::newRow("group-six prize over the cap") << "345" << 5 << "prize"
                                                      << "2 1000 1 1e10"
                                                      << "组六奖金应在 0 到 1000000000 之间，而不是 10000000000";
    }
    void badRequests()
    {
        QFETCH(QString, positions);
        QFETCH(int, periods);
        QFETCH(QString, field);
        QFETCH(QString, money);
        QFETCH(QString, message);
        auto request = Request("3x", "{}", true, periods, 1);
        request.positions = PositionSet::parse(s(positions)).value();
        const QStringList figures = money.split(' ');
        // std::stod reads "nan", "inf" and "1e12", so the non-finite and over-cap values reach
        // CheckRequest as doubles.
        request.cost = std::stod(s(figures[0]));
        request.prize = std::stod(s(figures[1]));
        request.multiple = figures[2].toInt();
        request.groupSixPrize = std::stod(s(figures[3]));
        const auto problem = CheckRequest(request);
        QVERIFY(problem);
        QCOMPARE(q(problem->field), field);
        if (!message.isEmpty())
            QCOMPARE(q(problem->message), message);
        // RunBacktest refuses the same request with exactly the message that CheckRequest gave.
        const auto report = RunBacktest(request, HandMadeHistory(), nullptr);
        QVERIFY(!report.ok());
        QCOMPARE(report.error().message, problem->message);
        // Just inside the caps the same request runs.
        auto capped = Request("3x", "{}", true, kMostPeriods, kMostMultiple);
        capped.cost = kMostCost;
        capped.prize = kMostPrize;
        QVERIFY(!CheckRequest(capped));
    }

    // With 按期提取 off, a box an extraction filled holds the newest draws of when it was saved: the
    // run says so in one line. On, or typed by hand, or empty, nothing is said.
    void hindsightNotice_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("refill");
        QTest::addColumn<QString>("notice");
        // The recent box holds extracted numbers and a refill entry, which is what makes a notice
        // possible when refill is off.
        const QString recent = R"({"sums": [13], "recent": "223 645", "refill": {"recent": {"periods": 2}}})";
        QTest::newRow("3x extracted, off")
            << "3x" << recent << false << "按期提取已关闭：近期开出号取自被测的期，结果含事后信息";
        QTest::newRow("3x extracted, on") << "3x" << recent << true << "";
        QTest::newRow("3x typed by hand") << "3x"
                                          << R"({"recent": "223 645"})" << false << "";
        QTest::newRow("3x extracted, left empty")
            << "3x"
            << R"({"recent": " ", "refill": {"recent": {"periods": 2}}})" << false << "";
        QTest::newRow("4x both boxes")
            << "4x"
            << R"({"roadText": "1220", "recent": "1223", "refill": {"roadText": {"periods": 1}, "recent": {"periods": 3}}})"
            << false << "按期提取已关闭：012路、近期开出号取自被测的期，结果含事后信息";
        // The five-star 重号 filter's latest draw counts as extracted too and is named after the
        // boxes.
        QTest::newRow("5x box and latest draw")
            << "5x"
            << R"({"repeat": 2, "latestDraw": "05823", "size": "大大大大大", "refill": {"size": {"periods": 1}}})"
            << false << "按期提取已关闭：大小、重号取自被测的期，结果含事后信息";
        QTest::newRow("5x latest draw, on") << "5x"
                                            << R"({"repeat": 2, "latestDraw": "05823"})" << true << "";
        QTest::newRow("zx") << "zx"
                            << R"({"sums": [7]})" << false << "";
        // Settings that fail to load give no notice rather than an error.
        QTest::newRow("settings that do not load") << "3x"
                                                   << R"({"recent": 5})" << false << "";
    }
    void hindsightNotice()
    {
        QFETCH(QString, kind);
        QFETCH(QString, json);
        QFETCH(bool, refill);
        QFETCH(QString, notice);
        const auto said = HindsightNotice(Request(kind, json, refill, 5, 1));
        QCOMPARE(said ? q(*said) : QString(), notice);
    }

    // Where each extracted box read the draw, and the tested positions when they differ.
    void extractionHint_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("positions");
        QTest::addColumn<QString>("hint");
        const QString back = R"({"refill": {"recent": {"periods": 20, "positions": "345"}}})";
        // Positions are named as the window names them: 345 is 后三, 123 is 前三, 234 is 千百十, and 14
        // is 万十.
        QTest::newRow("3x same positions") << "3x" << back << "345"
                                           << "提取：近期开出号取自后三（20 期）";
        QTest::newRow("3x tested elsewhere") << "3x" << back << "123"
                                             << "提取：近期开出号取自后三（20 期）。回测的位数是前三";
        // A refill without positions reads 后三 for the three-star maker, so testing elsewhere adds
        // the second sentence.
        QTest::newRow("3x the window's default") << "3x"
                                                 << R"({"refill": {"recent": {"periods": 5}}})"
                                                 << "234"
                                                 << "提取：近期开出号取自后三（5 期）。回测的位数是千百十";
        QTest::newRow("2x odd positions") << "2x"
                                          << R"({"refill": {"recent": {"periods": 1, "positions": "14"}}})"
                                          << "45"
                                          << "提取：近期开出号取自万十（1 期）。回测的位数是后二";
        // Several extracted boxes are listed in the maker's order, separated by "；", before the
        // one note on the tested positions.
        QTest::newRow("4x 前四")
            << "4x"
            << R"({"refill": {"roadText": {"periods": 3, "positions": "1234"}, "recent": {"periods": 2, "positions": "1234"}}})"
            << "2345"
            << "提取：012路取自前四（3 期）；近期开出号取自前四（2 期）。回测的位数是后四";
        QTest::newRow("nothing extracted") << "3x"
                                           << R"({"sums": [13]})"
                                           << "123"
                                           << "";
        QTest::newRow("zx") << "zx"
                            << "{}"
                            << "123"
                            << "";
    }
    void extractionHint()
    {
        QFETCH(QString, kind);
        QFETCH(QString, json);
        QFETCH(QString, positions);
        QFETCH(QString, hint);
        auto request = Request(kind, json, true, 5, 1);
        request.positions = PositionSet::parse(s(positions)).value();
        QCOMPARE(q(ExtractionHint(request)), hint);
    }

    // Other positions read another part of the draw: 前三 of 45645 is 456.
    void chosenPositions()
    {
        // Only the three newest periods are tested, at 前三.
        auto request = Request("3x", R"({"sums": [15]})", false, 3, 1);
        request.positions = PositionSet::parse("123").value();
        const auto report = RunBacktest(request, HandMadeHistory(), nullptr);
        QVERIFY(report.ok());
        // A digit sum of 15 is shared by 73 of the 1000 three-digit numbers, which leaves 927
        // bets. 456 has that sum, while 982 and 058 do not.
        QCOMPARE(Lines(*report), (QStringList{"240101005 45645 927注 挂 误杀：和值",
                                              "240101006 98223 927注 中", "240101007 05823 927注 中"}));
    }

    // A typed base keeps its own order and repeats; both ways give the same figures.
    void typedBase()
    {
        // Commas and blanks both separate typed bets; the typed 223 counts twice.
        const auto request = Request(
            "3x", R"({"typed": "223,645 223 823", "refill": {"recent": {"periods": 2}}})", true, 4, 1);
        const auto report = RunBacktest(request, HandMadeHistory(), nullptr);
        QVERIFY(report.ok());
        // For 45645, the recent 223 kills both typed 223s, leaving 645 and 823. For 98223, the
        // recent 645 and 223 leave only 823, so the winner 223 is lost to 近期开出号.
        QCOMPARE(Lines(*report),
                 (QStringList{"240101004 11223 4注 中", "240101005 45645 2注 中",
                              "240101006 98223 1注 挂 误杀：近期开出号", "240101007 05823 1注 中"}));
    }

    // The shared work gives exactly what running the maker for every period gives, with every
    // filter kind on, the extracted boxes refilled, over a history with gaps.
    void sharedWorkEqualsTheMakerPerPeriod_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("json");
        QTest::newRow("2x") << "2x"
                            << R"({"rows": ["0123456789", "012345678"], "bankerDigits": "3",
            "bankerCounts": [0, 1], "groups": "0369 124578", "groupCounts": [1, 2], "sums": [0, 18], "spans": [9],
            "roads": ["00", "12"], "size": ["大小"], "parity": ["奇奇"], "edge": ["边中"], "compound": "12*34",
            "refill": {"recent": {"periods": 15, "positions": "35"}}})";
        QTest::newRow("3x") << "3x"
                            << R"({"rows": ["012345678", "0123456789", "123456789"], "bankerDigits": "39",
            "bankerCounts": [0, 1, 2], "countMode": "计重", "groups": "0369 124578 56789", "groupCounts": [1, 2, 3],
            "combos": "37 19", "sums": [0, 1, 26, 27], "roads": ["000", "120"], "spans": [0, 9],
            "size": ["大大大"], "parity": ["奇偶奇"], "edge": ["中中中"], "compound": "12*34*56", "broken": "01*23*45",
            "shapes": ["豹子", "上阶梯", "凸形号", "两连号", "三连号"],
            "refill": {"recent": {"periods": 40}}})";
        QTest::newRow("4x") << "4x"
                            << R"({"rows": ["0123456789", "012345678", "0123456789", "13579"],
            "bankerDigits": "5", "bankerCounts": [0, 1], "groups": "01 23 45", "groupCounts": [1, 2, 3],
            "combos": "123 456", "sums": [0, 36, 18], "spans": [0, 1], "size": ["大大大大"], "parity": ["奇奇奇奇"],
            "edge": ["边边边边"], "refill": {"roadText": {"periods": 12, "positions": "1234"},
            "recent": {"periods": 50}}})";
        QTest::newRow("5x") << "5x"
                            << R"({"rows": ["012345678", "0123456789", "0123456789", "0123456789",
            "0123456789"], "bankerDigits": "3", "bankerCounts": [0, 1, 2], "countMode": "计重",
            "groups": "0369 124578 56789", "groupCounts": [1, 2, 3], "combos": "379 128", "sums": [0, 1, 44, 45],
            "spans": [0, 1], "fiveShapes": ["上山", "五连"], "groupKinds": ["豹子", "组5"], "repeat": 3,
            "latestDraw": "13579", "refill": {"roadText": {"periods": 5}, "size": {"periods": 2}, "parity": {"periods": 1},
            "edge": {"periods": 1}, "recent": {"periods": 300}, "pairSums": {"periods": 20},
            "pairDiffs": {"periods": 3}}})";
        QTest::newRow("5x as typed") << "5x"
                                     << R"({"repeat": 1, "latestDraw": "12345", "pairSums": "1,2,3 4",
            "pairDiffs": "0", "size": "大大大大大", "recent": "00000 11111", "refill": {"size": {"periods": 2}}})";
        // Typed bases go through the shared work too: a typed bet may come twice, and numbers
        // outside the base are judged as the maker judges typed bets. Larger bases, so that some
        // periods hit: the first numbers of the width, fifty of them twice.
        const auto firstNumbers = [](int count, int width) {
            // For example, count 3 and width 2 give "00 01 02 00 01 02". For the larger counts,
            // only the first fifty come twice.
            QStringList typed;
            for (int n = 0; n < count; ++n)
                typed << QString::number(n).rightJustified(width, '0');
            return (typed + typed.mid(0, 50)).join(' ');
        };
        const auto json = [](const QString& typed, const char* rest) {
            // The rest must be a complete list of JSON members, since it is pasted after the typed
            // member inside the braces.
            return QStringLiteral("{\"typed\": \"%1\", %2}").arg(typed, QString::fromUtf8(rest));
        };
        QTest::newRow("2x typed")
            << "2x"
            << json("12 34 34 56\\n78 90 01 " + firstNumbers(30, 2),
                    "\"sums\": [3], \"spans\": [0], \"recent\": \"\", "
                    "\"refill\": {\"recent\": {\"periods\": 9, \"positions\": \"345\"}}");
        QTest::newRow("3x typed") << "3x"
                                  << json(firstNumbers(600, 3),
                                          "\"sums\": [6, 27], \"shapes\": [\"豹子\"], "
                                          "\"refill\": {\"recent\": {\"periods\": 25}}");
        QTest::newRow("4x typed") << "4x"
                                  << json(firstNumbers(6000, 4),
                                          "\"sums\": [0, 10], \"refill\": {\"roadText\": {\"periods\": 30, "
                                          "\"positions\": \"2345\"}, \"recent\": {\"periods\": 3}}");
        QTest::newRow("5x typed")
            << "5x"
            << json(firstNumbers(60000, 5),
                    "\"sums\": [15, 45], \"fiveShapes\": [\"上山\"], \"repeat\": 2, "
                    "\"refill\": {\"size\": {\"periods\": 3}, \"recent\": {\"periods\": 40}, "
                    "\"pairSums\": {\"periods\": 7}, \"roadText\": {\"periods\": 2}}");
        // Extractions longer than the history behind the oldest periods, and of no period at all.
        QTest::newRow("4x long extraction")
            << "4x"
            << "{\"rows\": [\"0123456789\", \"0123456789\", \"0123456789\", \"13579\"], \"refill\": "
               "{\"roadText\": {\"periods\": 99999, \"positions\": \"1234\"}, \"recent\": {\"periods\": 0}}}";
        QTest::newRow("5x long extraction")
            << "5x"
            << "{\"rows\": [\"0123456789\", \"0123456789\", \"0123456789\", \"0123456789\", \"13579\"], "
               "\"repeat\": 1, \"latestDraw\": \"13579\", \"refill\": {\"recent\": {\"periods\": 99999}, "
               "\"pairDiffs\": {\"periods\": 1}, "
               "\"edge\": {\"periods\": 0}}}";
        QTest::newRow("zx") << "zx"
                            << R"({"kinds": ["组六"], "rows": "012345678", "bankerDigits": "5",
            "bankerCounts": [0, 1], "groups": "01 23", "groupCounts": [1], "sums": [3, 24], "spans": [9],
            "combos": "12 34"})";
    }
    void sharedWorkEqualsTheMakerPerPeriod()
    {
        QFETCH(QString, kind);
        QFETCH(QString, json);
        // Built as GeneratedHistory builds its draws, with seed 7, but not reversed.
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
        // Both with and without refilling, the two methods must agree on every line, the whole
        // summary and the filter tallies, and hits and skipped periods must occur.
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

    // The report against the plain reckoning above, for every maker kind, each with an extracted
    // box (but group select, which has none), over 300 periods of a generated history.
    void reportAgreesWithAPlainReckoning_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"2x", "3x", "4x", "5x", "zx"})
            QTest::newRow(kind) << QString(kind);
    }
    void reportAgreesWithAPlainReckoning()
    {
        QFETCH(QString, kind);
        // 400 draws for 300 tested periods leave 100 older draws behind the oldest period, more
        // than any extraction below reads.
        const auto history = GeneratedHistory(400, 11);
        constexpr int periods = 300;
        if (kind == "2x") {
            using S = makers::TwoStarSettings;
            // Only 近期开出号 is refilled; its RecentAt reads the same 15 periods at 35 as the refill
            // member tells the back-test.
            CheckAgainstOracle<S>({MakerKind::TwoStar,
                                   "45",
                                   R"("rows": ["0123456789", "012345678"])",
                                   R"("refill": {"recent": {"periods": 15, "positions": "35"}})",
                                   {{"胆码", R"("bankerDigits": "3", "bankerCounts": [0, 1])", nullptr},
                                    {"和值", R"("sums": [0, 9, 17])", nullptr},
                                    {"跨度", R"("spans": [8, 9])", nullptr},
                                    {"近期开出号", "", RecentAt<S>(15, "35")}}},
                                  history, periods);
        } else if (kind == "3x") {
            // Tested at 千百十, the recent numbers extracted from 百十个.
            using S = makers::ThreeStarSettings;
            CheckAgainstOracle<S>({MakerKind::ThreeStar,
                                   "234",
                                   R"("rows": ["012345678", "0123456789", "123456789"])",
                                   R"("refill": {"recent": {"periods": 40, "positions": "345"}})",
                                   {{"和值", R"("sums": [0, 1, 13, 26, 27])", nullptr},
                                    {"跨度", R"("spans": [0, 9])", nullptr},
                                    {"近期开出号", "", RecentAt<S>(40, "345")},
                                    {"012路", R"("roads": ["000", "120"])", nullptr},
                                    {"大小", R"("size": ["大大大"])", nullptr}}},
                                  history, periods);
        } else if (kind == "4x") {
            using S = makers::FourStarSettings;
            // Mirrors the refill member: roads from the newest 12 draws at 前四, and recent numbers
            // from 50 draws at the last four digits, the default when no positions are given.
            const auto roads = [](S& s, const std::vector<std::string>& before) {
                s.roadText = makers::CollectRecentRoads(Newest(before, 12), makers::FourDigits::First);
            };
            const auto recent = [](S& s, const std::vector<std::string>& before) {
                s.recent = makers::CollectRecent(Newest(before, 50),
                                                 makers::FourDigitPositions(makers::FourDigits::Last));
            };
            CheckAgainstOracle<S>(
                {MakerKind::FourStar,
                 "2345",
                 R"("rows": ["0123456789", "012345678", "0123456789", "13579"])",
                 R"("refill": {"roadText": {"periods": 12, "positions": "1234"}, "recent": {"periods": 50}})",
                 {{"和值", R"("sums": [0, 18, 36])", nullptr},
                  {"跨度", R"("spans": [0, 1])", nullptr},
                  {"近期开出号", "", recent},
                  {"012路", "", roads}}},
                history, periods);
        } else if (kind == "5x") {
            // The five-star maker goes through its table of 100000 numbers each run: fewer periods.
            using S = makers::FiveStarSettings;
            const auto size = [](S& s, const std::vector<std::string>& before) {
                s.size = makers::RecentPatterns(makers::PatternKind::Size, Newest(before, 2));
            };
            const auto latest = [](S& s, const std::vector<std::string>& before) {
                // The latest draw is the newest earlier draw with a result, "——" being passed
                // over, which is the draw the hand-made 5x rows show 重号 comparing against.
                const auto numeric = std::find_if(before.begin(), before.end(), IsDrawNumber);
                s.latestDraw = numeric == before.end() ? std::string() : *numeric;
            };
            // Only 200 periods are tested here, where the other makers use 300.
            CheckAgainstOracle<S>(
                {MakerKind::FiveStar,
                 "12345",
                 R"("rows": ["012345678", "0123456789", "0123456789", "0123456789", "13579"])",
                 R"("refill": {"size": {"periods": 2}, "recent": {"periods": 30}})",
                 {{"和值", R"("sums": [0, 1, 20, 44, 45])", nullptr},
                  {"跨度", R"("spans": [0, 1])", nullptr},
                  {"重号", R"("repeat": 3)", latest},
                  {"大小", "", size},
                  {"近期开出号", "", RecentAt<S>(30, "12345")}}},
                history, 200);
        } else {
            // Group select has no extracted box, so its refill member is empty and Joined leaves
            // it out.
            CheckAgainstOracle<makers::GroupSelectSettings>(
                {MakerKind::GroupSelect,
                 "345",
                 R"("rows": "012345678")",
                 "",
                 {{"胆码", R"("bankerDigits": "5", "bankerCounts": [0, 1])", nullptr},
                  {"和值", R"("sums": [3, 13, 24])", nullptr},
                  {"跨度", R"("spans": [9])", nullptr},
                  {"二码组合", R"("combos": "12 34")", nullptr}}},
                history, periods);
        }
    }

    void progressAndCancel()
    {
        const auto request =
            Request("3x", R"({"sums": [13], "refill": {"recent": {"periods": 2}}})", true, 7, 1);
        std::vector<int> done;
        BacktestControl control;
        // Every progress call reports a total of 7, and the counts never go down, ending at all 7
        // periods done.
        control.progress = [&done](int count, int total) {
            QCOMPARE(total, 7);
            done.push_back(count);
        };
        QVERIFY(RunBacktest(request, HandMadeHistory(), nullptr, control).ok());
        QCOMPARE(done.back(), 7);
        QVERIFY(std::is_sorted(done.begin(), done.end()));

        // A cancel during the run keeps the periods finished before it, cut short and summed up
        // over them alone, for either way of working.
        const auto whole = RunBacktest(request, HandMadeHistory(), nullptr);
        QVERIFY(whole.ok());
        QVERIFY(!whole->cutShort);
        std::atomic<bool> cancel{false};
        control.cancel = &cancel;
        // The progress callback raises the flag once the given number of periods is done. Each
        // method must then stop with exactly that many periods, each equal to the uncut run's, and
        // a summary covering only them.
        for (const int after : {1, 2, 5}) {
            control.progress = [&cancel, after](int count, int) {
                if (count >= after)
                    cancel = true;
            };
            for (const auto method : {BacktestMethod::Shared, BacktestMethod::PerPeriod}) {
                // The flag is cleared before each run, since the previous run left it raised.
                cancel = false;
                const auto report = RunBacktest(request, HandMadeHistory(), nullptr, control, method);
                QVERIFY(report.ok());
                QVERIFY(report->cutShort);
                QCOMPARE(static_cast<int>(report->periods.size()), after);
                for (int i = 0; i < after; ++i)
                    QCOMPARE(report->periods[static_cast<std::size_t>(i)],
                             whole->periods[static_cast<std::size_t>(i)]);
                const auto& summary = report->summary;
                QCOMPARE(summary.requested, 7);
                QCOMPARE(summary.tested + summary.skipped + summary.stopped, after);
                QCOMPARE(summary.profit, report->periods.back().profit);
            }
        }

        // A cancel before the first period leaves nothing to show: the message says so.
        cancel = true;
        for (const auto method : {BacktestMethod::Shared, BacktestMethod::PerPeriod}) {
            const auto report = RunBacktest(request, HandMadeHistory(), nullptr, control, method);
            QVERIFY(!report.ok());
            QCOMPARE(q(report.error().message), q(kMessageBacktestCancelled));
        }
    }

    void csvColumns()
    {
        const auto request =
            Request("3x", R"({"sums": [13], "refill": {"recent": {"periods": 2}}})", true, 3, 1);
        const auto report = RunBacktest(request, HandMadeHistory(), nullptr);
        QVERIFY(report.ok());
        // The three newest periods: hit is written 1 or 0, and the killers column stays empty
        // after the last comma when nothing was blamed.
        QCOMPARE(q(CsvText(*report)), QString("period,draw,bets,hit,killers\n"
                                              "240101005,45645,924,1,\n"
                                              "240101006,98223,923,0,近期开出号\n"
                                              "240101007,05823,923,0,和值\n"));
    }
};

QTEST_APPLESS_MAIN(TestBacktest)
#include "TestBacktest.moc"
