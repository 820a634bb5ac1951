/*
 * Exercises the group-select maker, which turns settings into a list of three-digit group numbers
 * together with per-filter kill counts, plus its complement, its JSON settings file and its
 * per-draw statistics. Data-driven slots pair a `_data` table with a test that fetches each row.
 * Each `GroupSelectSetup` lambda changes only what its row needs on a default
 * `GroupSelectSettings`. Generation either returns a notice and no outcome, or an outcome with
 * `result` text and `kills`. The test then compares that text as a list through `Entries` against
 * `GroupSelectBase`, the full set for the chosen kinds.
 */
#include "TestSupport.h"
#include "makers/GroupSelectMaker.h"
#include "makers/GroupSelectStatistics.h"
#include "makers/MakerSettingsJson.h"

#include <functional>

using namespace qinglan;
using namespace qinglan::makers;

using GroupSelectSetup = std::function<void(GroupSelectSettings&)>;
// Registering the `std::function` as a metatype is what lets `QTest::addColumn` and `QFETCH` carry
// the setup lambdas as a column type.
Q_DECLARE_METATYPE(GroupSelectSetup)

namespace {

// Builds history rows newest first, giving each a period code whose serial counts down. With three
// numbers the codes are "261213003", "261213002" and "261213001".
std::vector<HistoryDraw> Draws(const QStringList& numbersNewestFirst)
{
    std::vector<HistoryDraw> draws;
    // The serial starts at the list size so the last, oldest entry gets serial 1, zero-padded to
    // three digits by `rightJustified`.
    int period = static_cast<int>(numbersNewestFirst.size());
    for (const auto& number : numbersNewestFirst)
        draws.push_back({"261213" + QString::number(period--).rightJustified(3, '0').toStdString(), s(number)});
    return draws;
}

} // namespace

class TestGroupSelectMaker : public QObject
{
    Q_OBJECT

private slots:
    // The base set holds 组三 numbers (a pair plus one other digit, 10 × 9 = 90) and 组六 numbers
    // (three distinct digits, C(10,3) = 120), 210 in all. Each entry is written with its digits
    // ascending, so "012" stands where "210" would, and 豹子 such as "000" are never part of it.
    void base()
    {
        const QStringList both = Entries(GroupSelectBase(true, true));
        QCOMPARE(both.size(), 210);
        QCOMPARE(both.first(), QString("001"));
        QCOMPARE(both.last(), QString("899"));
        QVERIFY(both.contains("789"));
        QVERIFY(!both.contains("000") && !both.contains("999") && !both.contains("210"));
        // The whole list must already be in ascending text order, so it equals its own sorted
        // copy.
        QStringList sorted = both;
        sorted.sort();
        QCOMPARE(both, sorted);
        QCOMPARE(Entries(GroupSelectBase(true, false)).size(), 90);
        QCOMPARE(Entries(GroupSelectBase(false, true)).first(), QString("012"));
        QCOMPARE(Entries(GroupSelectBase(false, true)).size(), 120);
    }

    void generation_data()
    {
        QTest::addColumn<GroupSelectSetup>("setup");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("killed");
        QTest::addColumn<QString>("exact");

        // With nothing set, no filter kills anything and the full base of 210 comes back.
        QTest::newRow("defaults") << GroupSelectSetup([](GroupSelectSettings&) {}) << 210
                                  << QStringList{"001", "112", "789", "899"} << QStringList{} << QString();
        // Five digits with only 组六 give C(5,3) = 10 numbers, and the result text is those numbers
        // joined by single spaces in ascending order.
        QTest::newRow("组六 from 5-9") << GroupSelectSetup([](GroupSelectSettings& s) {
            s.groupThree = false;
            s.digits = "56789";
        }) << 10 << QStringList{} << QStringList{}
                                       << QString("567 568 569 578 579 589 678 679 689 789");
        QTest::newRow("组三 only") << GroupSelectSetup([](GroupSelectSettings& s) { s.groupSix = false; }) << 90
                                 << QStringList{"001", "899"} << QStringList{"012"} << QString();
        // Banker counts count distinct banker digits, not repeats, so "556" holds 5 once. Numbers
        // holding a 5: 组三 9 with 5 as the single digit plus 9 with 5 as the pair, and 组六 C(9,2) =
        // 36, so 18 + 36.
        QTest::newRow("banker 5 once") << GroupSelectSetup([](GroupSelectSettings& s) {
            s.banker.digits = "5";
            s.banker.counts = {1};
        }) << 18 + 36 << QStringList{"155", "556", "056"} << QStringList{"123"} << QString();
        // Count 0 keeps only numbers without a 5, the 210 − 54 left over from the row above.
        QTest::newRow("banker count 0") << GroupSelectSetup([](GroupSelectSettings& s) {
            s.banker.digits = "5";
            s.banker.counts = {0};
        }) << 210 - 54 << QStringList{"123"} << QStringList{"155"} << QString();
        // Group counts with an empty group box give no notice, yet nothing passes, so the count is
        // 0.
        QTest::newRow("group count, empty box") << GroupSelectSetup([](GroupSelectSettings& s) {
            s.banker.groupCounts = {1, 2, 3};
        }) << 0 << QStringList{} << QStringList{} << QString();
        // Blanks around and between groups are dropped. Counting one hit keeps numbers wholly
        // inside one group: per five-digit group 5 × 4 组三 + C(5,3) 组六 = 30, so 60. "056" and "455"
        // touch both groups.
        QTest::newRow("groups tidied, one hit") << GroupSelectSetup([](GroupSelectSettings& s) {
            s.banker.groups = "  56789    01234 ";
            s.banker.groupCounts = {1};
        }) << 60 << QStringList{"567", "012", "044"} << QStringList{"056", "455"} << QString();
        // Listed sums are killed, not kept: only "001" has sum 1, so 209 remain.
        QTest::newRow("sum 1") << GroupSelectSetup([](GroupSelectSettings& s) { s.sums = {1}; }) << 209
                               << QStringList{"002"} << QStringList{"001"} << QString();
        // Span 9 needs a 0 and a 9: 组三 "009" and "099", and 组六 "0x9" for x from 1 to 8, ten kills
        // in all, leaving 200.
        QTest::newRow("span 9") << GroupSelectSetup([](GroupSelectSettings& s) { s.spans = {9}; }) << 200
                                << QStringList{"018"} << QStringList{"009", "099", "059"} << QString();
        QTest::newRow("span 0 finds no 豹子") << GroupSelectSetup([](GroupSelectSettings& s) { s.spans = {0}; })
                                           << 210 << QStringList{} << QStringList{} << QString();
        // A combo kills every number that holds all its digits, repeats not counted. So "11"
        // behaves like "1" and removes the 54 numbers holding a 1.
        QTest::newRow("combo 11") << GroupSelectSetup([](GroupSelectSettings& s) { s.combos = "11"; }) << 156
                                  << QStringList{"002", "234"} << QStringList{"001", "112", "123", "189"}
                                  << QString();
        QTest::newRow("combo of one digit") << GroupSelectSetup([](GroupSelectSettings& s) { s.combos = "1"; })
                                            << 156 << QStringList{"234"} << QStringList{"001"} << QString();
        // Both orders name the same pair, so the 10 numbers holding 1 and 2 (2 组三, 8 组六) are
        // removed once.
        QTest::newRow("combo 12 and 21, blanks") << GroupSelectSetup([](GroupSelectSettings& s) {
            s.combos = " 12   21 ";
        }) << 200 << QStringList{"113", "223"} << QStringList{"112", "122", "129"} << QString();
        // Entries with no digits remove nothing.
        QTest::newRow("combo that is no digits") << GroupSelectSetup([](GroupSelectSettings& s) {
            s.combos = "a1 一二";
        }) << 210 << QStringList{"001"} << QStringList{} << QString();
    }
    // A passing run must carry no notice; on failure its text is printed. Then it checks the
    // count, the numbers that must remain, those that must be gone, and, when given, the exact
    // result text.
    void generation()
    {
        QFETCH(GroupSelectSetup, setup);
        QFETCH(int, count);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, killed);
        QFETCH(QString, exact);
        GroupSelectSettings settings;
        setup(settings);
        const auto run = MakeGroupSelect(settings);
        QVERIFY2(!run.notice, run.notice ? run.notice->text.c_str() : "");
        QVERIFY(run.outcome);
        const QStringList entries = Entries(run.outcome->result);
        QCOMPARE(entries.size(), count);
        for (const auto& number : kept)
            QVERIFY2(entries.contains(number), qPrintable(number + " should stay"));
        for (const auto& number : killed)
            QVERIFY2(!entries.contains(number), qPrintable(number + " should be killed"));
        if (!exact.isEmpty())
            QCOMPARE(q(run.outcome->result), exact);
    }

    // Sets one value for each filter over digits 0–8 to check that `kills` names the filters in
    // application order and that each one removes something.
    void everyFilterCountedInOrder()
    {
        GroupSelectSettings settings;
        settings.digits = "012345678";
        settings.banker.digits = "0";
        settings.banker.counts = {0};
        settings.banker.groups = "13579";
        settings.banker.groupCounts = {1};
        settings.sums = {6, 7};
        settings.spans = {3};
        settings.combos = "24";
        const auto run = MakeGroupSelect(settings);
        QVERIFY(run.outcome);
        QStringList names;
        int killed = 0;
        for (const auto& kill : run.outcome->kills) {
            names << q(kill.name);
            QVERIFY2(kill.killed > 0, kill.name.c_str());
            killed += kill.killed;
        }
        QCOMPARE(names, QStringList({"胆码", "胆组", "和值", "跨度", "二码组合"}));
        // The base (numbers without a 9) is either kept or counted once against its first killer.
        QCOMPARE(killed + Entries(run.outcome->result).size(), 9 * 8 + 84);
        QCOMPARE(run.outcome->kills[0].killed, 16 + 28); // numbers holding a 0
    }

    // Each row expects no outcome, a notice with its text and error flag, and the cleaned group
    // box text if generation got that far.
    void checksStopGeneration_data()
    {
        QTest::addColumn<GroupSelectSetup>("setup");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("groups"); // the cleaned box, "-" when not reached
        // The kinds check comes first: here it fires although banker digits are set, and it is a
        // notice rather than an error.
        QTest::newRow("no kind") << GroupSelectSetup([](GroupSelectSettings& s) {
            s.groupThree = s.groupSix = false;
            s.banker.digits = "1";
        }) << "组三或组六最少要选择一种。" << false << "-";
        // The missing banker count stops generation before the group box is cleaned, so `groups`
        // stays empty although groups were typed.
        QTest::newRow("banker without count") << GroupSelectSetup([](GroupSelectSettings& s) {
            s.banker.digits = "1";
            s.banker.groups = " 12  34";
        }) << "您选择了胆码,但没有选择中出胆数。" << true << "-";
        // Here the group box is cleaned, with blanks collapsed to "12 34", before the missing
        // group count is reported.
        QTest::newRow("groups without count") << GroupSelectSetup([](GroupSelectSettings& s) {
            s.banker.groups = " 12   34 ";
        }) << "您选择了胆组,但没有选择中出组数。" << true << "12 34";
    }
    void checksStopGeneration()
    {
        QFETCH(GroupSelectSetup, setup);
        QFETCH(QString, message);
        QFETCH(bool, error);
        QFETCH(QString, groups);
        GroupSelectSettings settings;
        setup(settings);
        const auto run = MakeGroupSelect(settings);
        QVERIFY(!run.outcome);
        QVERIFY(run.notice);
        QCOMPARE(q(run.notice->text), message);
        QCOMPARE(run.notice->error, error);
        QCOMPARE(run.groups ? q(*run.groups) : QString("-"), groups);
    }

    // The complement of a result must be exactly the base numbers the filters removed. The size
    // check catches duplicates that set equality would hide.
    void complementGivesWhatTheFiltersRemoved()
    {
        GroupSelectSettings settings;
        settings.sums = {10, 11, 12};
        settings.combos = "34";
        const auto run = MakeGroupSelect(settings);
        QVERIFY(run.outcome);
        const auto complement = GroupSelectComplement(true, true, run.outcome->result);
        QVERIFY(complement.result);
        QSet<QString> removed;
        for (const auto& number : Entries(GroupSelectBase(true, true)))
            removed.insert(number);
        for (const auto& number : Entries(run.outcome->result))
            removed.remove(number);
        const QStringList back = Entries(*complement.result);
        QCOMPARE(QSet<QString>(back.begin(), back.end()), removed);
        QCOMPARE(back.size(), removed.size());
        // And back again gives the result itself.
        QCOMPARE(*GroupSelectComplement(true, true, *complement.result).result, run.outcome->result);
    }

    void complement_data()
    {
        QTest::addColumn<bool>("three");
        QTest::addColumn<bool>("six");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("absent");
        // Blank input is the only case whose notice is flagged as an error; a missing kind gives a
        // plain notice.
        QTest::newRow("empty result") << true << true << "   " << -1 << "请填写需要反集的号码。" << QStringList{};
        QTest::newRow("no kind") << false << false << "123" << -1 << "组三或组六最少要选择一种。"
                                 << QStringList{};
        // Plain text containment: the run 12345 holds 123, 234 and 345.
        QTest::newRow("text containment") << true << true << "12345" << 207 << QString()
                                          << QStringList{"123", "234", "345"};
        // Against the 组六 base of 120, only "123" counts; "001" and "112" are 组三 and remove
        // nothing, so 119 remain.
        QTest::newRow("against 组六 only") << false << true << "001 112 123" << 119 << QString()
                                          << QStringList{"123"};
    }
    void complement()
    {
        QFETCH(bool, three);
        QFETCH(bool, six);
        QFETCH(QString, result);
        QFETCH(int, count);
        QFETCH(QString, message);
        QFETCH(QStringList, absent);
        const auto run = GroupSelectComplement(three, six, s(result));
        if (!message.isEmpty()) {
            QVERIFY(run.notice && !run.result);
            QCOMPARE(q(run.notice->text), message);
            QVERIFY(run.notice->error == (result.trimmed().isEmpty()));
            return;
        }
        QVERIFY(run.result);
        const QStringList entries = Entries(*run.result);
        QCOMPARE(entries.size(), count);
        for (const auto& number : absent)
            QVERIFY(!entries.contains(number));
    }

    // Fills every field with non-default values so a round trip through JSON can only compare
    // equal if each field is written and read back.
    void settingsFileRoundTrip()
    {
        GroupSelectSettings settings;
        settings.groupThree = false;
        settings.digits = "1234567";
        settings.banker.digits = "35";
        settings.banker.counts = {0, 3};
        settings.banker.groups = "01234 56789";
        settings.banker.groupCounts = {1, 8};
        settings.sums = {1, 26};
        settings.spans = {0, 9};
        settings.combos = "12 34";
        const auto loaded = GroupSelectSettingsFromJson(GroupSelectSettingsToJson(settings));
        QVERIFY2(loaded.ok(), loaded.ok() ? "" : loaded.error().message.c_str());
        QVERIFY(*loaded == settings);
        // An absent key keeps the window's initial state.
        const auto empty = GroupSelectSettingsFromJson("{}");
        QVERIFY(empty.ok() && *empty == GroupSelectSettings());
        // `kinds` lists the chosen kinds by name, so listing only 组三 turns 组六 off, and `rows`
        // fills `digits`.
        const auto kinds = GroupSelectSettingsFromJson(R"({"kinds": ["组三"], "rows": "0189"})");
        QVERIFY(kinds.ok() && kinds->groupThree && !kinds->groupSix && kinds->digits == "0189");
    }

    void settingsFileErrors_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("message");
        // Each row is one kind of rejection: an unknown enum name, a wrong JSON type, a value out
        // of range (sums 1–26, banker counts 0–3) and an unknown key.
        QTest::newRow("unknown kind") << R"({"kinds": ["豹子"]})" << R"(键 "kinds"："豹子" 不是可选的值)";
        QTest::newRow("rows as array") << R"({"rows": ["123"]})" << R"(键 "rows"：应为文本，而不是数组)";
        QTest::newRow("sum 0") << R"({"sums": [0]})" << R"(键 "sums"：0 不在 1–26 之间)";
        QTest::newRow("banker count 4") << R"({"bankerCounts": [4]})" << R"(键 "bankerCounts"：4 不在 0–3 之间)";
        QTest::newRow("count mode") << R"({"countMode": "计重"})" << R"(未知的键 "countMode")";
    }
    void settingsFileErrors()
    {
        QFETCH(QString, json);
        QFETCH(QString, message);
        const auto loaded = GroupSelectSettingsFromJson(s(json));
        QVERIFY(!loaded.ok());
        QCOMPARE(q(loaded.error().message), message);
    }

    // Positions 3–5 of "80317" are 3, 1 and 7: the group number lists the distinct digits in
    // ascending order ("137"), with sum 11, span 7 − 1 = 6 and shape 组六. "12553" gives "35" (组三),
    // "11555" gives "5" (豹子), and an unreadable number gives empty fields.
    void statisticsRows()
    {
        const auto rows = GroupSelectStatistics(Draws({"80317", "12553", "11555", "——", "90909"}),
                                                PositionSet::parse("345").value(), 2, OmissionSource::DrawNumber);
        QVERIFY(rows.ok());
        QCOMPARE(rows->size(), std::size_t(5));
        const auto& first = (*rows)[0];
        QCOMPARE(q(first.number), QString("80317"));
        QCOMPARE(q(first.groupNumber), QString("137"));
        QCOMPARE(q(first.sum), QString("11"));
        QCOMPARE(q(first.span), QString("6"));
        QCOMPARE(q(first.shape), QString("组六"));
        QCOMPARE(q((*rows)[1].groupNumber), QString("35"));
        QCOMPARE(q((*rows)[1].shape), QString("组三"));
        QCOMPARE(q((*rows)[2].groupNumber), QString("5"));
        QCOMPARE(q((*rows)[2].shape), QString("豹子"));
        QVERIFY((*rows)[3].groupNumber.empty() && (*rows)[3].shape.empty());
        // 开奖号 mode: 8 is in 80317 although not at the positions; 2 is one row back.
        QVERIFY(first.hasOmissions);
        // With a window of 2, a digit seen in neither row of the window gets the window size, so 4
        // is 2. The oldest row cannot fill a window and has no omissions.
        QCOMPARE(first.omissions[8], 0);
        QCOMPARE(first.omissions[2], 1);
        QCOMPARE(first.omissions[4], 2);
        QVERIFY(!(*rows)[4].hasOmissions);

        // In SubNumber mode only the chosen positions count: 8 is missing from "317" and "553", so
        // 2, and 5 is at those positions one row back, so 1.
        const auto grouped = GroupSelectStatistics(Draws({"80317", "12553"}), PositionSet::parse("345").value(),
                                                   2, OmissionSource::SubNumber);
        QCOMPARE((*grouped)[0].omissions[8], 2);
        QCOMPARE((*grouped)[0].omissions[5], 1);
    }

    // A row has omissions only when a full window of ten rows starting at it exists, so rows 0–90
    // of 100 do. The generated digits at positions 2–4 run only from 0 to 6.
    void statisticsWindowOfTen()
    {
        QStringList numbers;
        for (int i = 0; i < 100; ++i)
            numbers << QString("1%1%2%3%4").arg(i % 7).arg((i + 1) % 7).arg((i + 2) % 7).arg(i % 3);
        const auto rows =
            GroupSelectStatistics(Draws(numbers), PositionSet::parse("234").value(), 10, OmissionSource::SubNumber);
        QVERIFY(rows.ok());
        for (std::size_t r = 0; r < 100; ++r)
            QCOMPARE((*rows)[r].hasOmissions, r < 91);
        QCOMPARE((*rows)[0].omissions[9], 10); // never drawn at these positions
    }

    // Group statistics need exactly three positions; two or four both give the same message.
    void statisticsNeedThreePositions_data()
    {
        QTest::addColumn<QString>("positions");
        QTest::newRow("two") << "45";
        QTest::newRow("four") << "2345";
    }
    void statisticsNeedThreePositions()
    {
        QFETCH(QString, positions);
        const auto rows = GroupSelectStatistics(Draws({"12345"}), PositionSet::parse(s(positions)).value(), 10,
                                                OmissionSource::DrawNumber);
        QVERIFY(!rows.ok());
        QCOMPARE(q(rows.error().message), QString("组选只针对三星玩法，请选择不同的三个位置。"));
    }
};

QTEST_APPLESS_MAIN(TestGroupSelectMaker)
#include "TestGroupSelectMaker.moc"
