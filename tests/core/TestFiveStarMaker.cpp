/*
 * Exercises five-star generation end to end. Each test fills a FiveStarSettings, runs MakeFiveStar
 * against the classified table or a typed base, and checks the surviving entries, the per-filter
 * kill counts and the error messages. Table-driven slots pass a setup lambda through a QTest
 * column, so each row changes only the fields it tests. Helpers shared with the four-star side
 * (pair lists, recent patterns, combo entry, newest draw) and the JSON settings round trip are
 * checked here as well.
 */
#include "TestSupport.h"
#include "makers/FiveStarMaker.h"
#include "makers/FourStarMaker.h"
#include "makers/MakerSettingsJson.h"

#include <functional>

using namespace qinglan;
using namespace qinglan::makers;

using FiveStarSetup = std::function<void(FiveStarSettings&)>;
// Registering the lambda type lets QTest store it in a data column and hand it back through
// QFETCH.
Q_DECLARE_METATYPE(FiveStarSetup)

namespace {

// Built on the first call and reused by every slot, so the table is classified once per run.
const FiveStarTable& Table()
{
    static const FiveStarTable table = ClassifiedFiveStarTable();
    return table;
}

} // namespace

class TestFiveStarMaker : public QObject
{
    Q_OBJECT

private slots:
    void generation_data()
    {
        QTest::addColumn<FiveStarSetup>("setup");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("killed");

        // Default settings leave every filter empty, so all of 00000–99999 survives.
        QTest::newRow("no filter: every number") << FiveStarSetup([](FiveStarSettings&) {}) << 100000
                                                 << QStringList{"00000", "12345", "99999"} << QStringList{};
        // Row 0 allows one digit and row 4 allows two, while the middle rows stay full. That gives
        // 1 × 10 × 10 × 10 × 2 = 2000 candidates, so 20000 and 10001 fall outside.
        QTest::newRow("rows restrict the candidates")
            << FiveStarSetup([](FiveStarSettings& s) { s.rows[0] = "1"; s.rows[4] = "09"; }) << 2000
            << QStringList{"10000", "19999"} << QStringList{"20000", "10001"};
        // Kills numbers sharing the digit at two or more positions with 12345. 12999 matches two
        // places and 99345 three, while 21435 matches only the last position and stays.
        QTest::newRow("repeat at least 2 of 12345")
            << FiveStarSetup([](FiveStarSettings& s) { s.repeat = 2; s.latestDraw = "12345"; }) << -1
            << QStringList{"21435", "99999"} << QStringList{"12999", "99345", "19395"};
        QTest::newRow("every group kind killed")
            << FiveStarSetup([](FiveStarSettings& s) {
                   s.groupKinds = {"豹子", "组5", "组10", "组20", "组30", "组60", "组120"};
               })
            << 0 << QStringList{} << QStringList{};
        // Only the ten all-equal numbers have this kind, so 100000 − 10 = 99990 remain.
        QTest::newRow("group kind 豹子") << FiveStarSetup([](FiveStarSettings& s) { s.groupKinds = {"豹子"}; })
                                         << 99990 << QStringList{"11112"} << QStringList{"11111", "00000"};
        // 99748 = 100000 − 252, where 252 is the number of ways to pick five distinct digits in
        // ascending order. 01328 is not strictly ascending and stays.
        QTest::newRow("shape 上山") << FiveStarSetup([](FiveStarSettings& s) { s.fiveShapes = {"上山"}; }) << 99748
                                    << QStringList{"01328"} << QStringList{"01369", "56789"};
        // The list for 12345 is 3,4,5,6,7,8,9, the sorted distinct sums of its digit pairs, and
        // 54321 has the same list. 11111 has only 2 and stays.
        QTest::newRow("pair sums kill their whole list")
            << FiveStarSetup([](FiveStarSettings& s) { s.pairSums = "3,4,5,6,7,8,9"; }) << -1
            << QStringList{"11111"} << QStringList{"12345", "54321"};
        // Reversed lists match no number's list, so the count stays at 100000.
        QTest::newRow("a list out of order kills nothing")
            << FiveStarSetup([](FiveStarSettings& s) { s.pairSums = "9,8,7,6,5,4,3"; s.pairDiffs = "4,3,2,1"; })
            << 100000 << QStringList{"12345"} << QStringList{};
        // Surrounding blanks are ignored. 31245 and 32100 hold 1, 2 and 3 somewhere, while 14567
        // lacks 2 and 3.
        QTest::newRow("three-digit combination in any positions")
            << FiveStarSetup([](FiveStarSettings& s) { s.combos = " 123 "; }) << -1 << QStringList{"14567"}
            << QStringList{"31245", "32100"};
        // 1293 reduces to 1, 2 and 3, so 19345, which has no 2, survives.
        QTest::newRow("a four-character combination needs its first, second and last")
            << FiveStarSetup([](FiveStarSettings& s) { s.combos = "1293"; }) << -1 << QStringList{"19345"}
            << QStringList{"12345", "32100"};
        QTest::newRow("two blanks in the combinations kill everything")
            << FiveStarSetup([](FiveStarSettings& s) { s.combos = "123  456"; }) << 0 << QStringList{}
            << QStringList{};
        // The five 小 inside the text kill the 5^5 = 3125 numbers whose pattern is all 小. The x
        // characters around them do not prevent the match.
        QTest::newRow("size box: the pattern occurs in its text")
            << FiveStarSetup([](FiveStarSettings& s) { s.size = "x小小小小小x"; }) << 100000 - 3125
            << QStringList{"50000"} << QStringList{"01234"};
        // Pattern 01200 covers 4 × 3 × 3 × 4 × 4 = 576 numbers. 34533 and 94866 share its road
        // pattern, while 01201 ends on a different road and stays.
        QTest::newRow("road box") << FiveStarSetup([](FiveStarSettings& s) { s.roadText = "01200"; }) << 100000 - 576
                                  << QStringList{"01201"} << QStringList{"01200", "34533", "94866"};
        // Only the whole entry 12345 kills anything. 543 matches no number, so 54300 survives and
        // the count is 99999.
        QTest::newRow("recent numbers by text")
            << FiveStarSetup([](FiveStarSettings& s) { s.recent = " 12345 543"; }) << 99999
            << QStringList{"54300", "23451"} << QStringList{"12345"};
        // Sums 0 and 45 hit 00000 and 99999. Span 0 also kills those two together with the other
        // eight all-equal numbers, so ten go in all.
        QTest::newRow("sum and span") << FiveStarSetup([](FiveStarSettings& s) { s.sums = {0, 45}; s.spans = {0}; })
                                      << 99990 << QStringList{"00001"} << QStringList{"00000", "55555"};
    }

    void generation()
    {
        QFETCH(FiveStarSetup, setup);
        QFETCH(int, count);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, killed);
        FiveStarSettings settings;
        setup(settings);
        const auto outcome = MakeFiveStar(settings, &Table());
        QVERIFY2(outcome.ok(), outcome.ok() ? "" : outcome.error().message.c_str());
        const QStringList entries = Entries(outcome->result);
        // A count of -1 skips the size check and leaves only the kept and killed samples.
        if (count >= 0)
            QCOMPARE(entries.size(), count);
        for (const auto& number : kept)
            QVERIFY2(entries.contains(number), qPrintable(number + " should stay"));
        for (const auto& number : killed)
            QVERIFY2(!entries.contains(number), qPrintable(number + " should be killed"));
        // Every candidate is either kept or counted exactly once in the kill list, so the two must
        // add up to the candidate total.
        int killedTotal = 0;
        for (const auto& kill : outcome->kills)
            killedTotal += kill.killed;
        // Only the row-restricting case changes rows[0]. It leaves 2000 candidates; every other
        // case has the full 100000.
        const int candidates = settings.rows[0] == "0123456789" ? 100000 : 2000;
        QCOMPARE(killedTotal + static_cast<int>(entries.size()), candidates);
    }

    // Items of the typed base are taken as they are; each is tested by the same filters.
    void typedBase_data()
    {
        QTest::addColumn<FiveStarSetup>("setup");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");

        // The banker counts list the hit totals that stay. Counting distinct digits, 11345 holds
        // only the banker digit 1, so it scores 1 and drops.
        QTest::newRow("banker 1 2, count 2, 不计重")
            << FiveStarSetup([](FiveStarSettings& s) { s.banker.digits = "12"; s.banker.counts = {2}; })
            << "11345 12345" << "12345";
        // Counting repeats, 11345 scores 2 through its two 1s and stays, while 13345 scores 1 and
        // drops.
        QTest::newRow("banker 1 2, count 2, 计重") << FiveStarSetup([](FiveStarSettings& s) {
            s.banker.digits = "12";
            s.banker.counts = {2};
            s.banker.countMode = CountMode::Repeated;
        }) << "11345 12345 13345" << "11345 12345";
        // 01234 touches all nine groups and 56789 touches none, and both totals fall outside 1–8.
        // 01235 misses only group 4, scores 8 and stays.
        QTest::newRow("nine groups: hitting all nine drops") << FiveStarSetup([](FiveStarSettings& s) {
            s.banker.groups = "0 1 2 3 4 01 12 23 34";
            s.banker.groupCounts = {1, 2, 3, 4, 5, 6, 7, 8};
        }) << "01234 01235 56789" << "01235";
        // An item is killed when its pattern occurs in the box text. 51235 matches the whole box
        // and 123 gives 小小小, which occurs inside it. 567 and 12345 give patterns the box does not
        // hold.
        QTest::newRow("three-digit item against a five-character pattern")
            << FiveStarSetup([](FiveStarSettings& s) { s.size = "大小小小大"; }) << "123 567 12345 51235" << "567 12345";
        // 1234a has no odd/even pattern, so the parity box, holding every pattern, kills every
        // five-digit number but not it.
        QTest::newRow("an item with a non-digit escapes the parity box") << FiveStarSetup([](FiveStarSettings& s) {
            std::string all;
            for (const auto& pattern : PatternsOf(PatternKind::Parity, 5))
                all += pattern + " ";
            s.parity = all;
        }) << "12345 1234a 54321" << "1234a";
        // Sum 10 kills 1234a through the digits 1 + 2 + 3 + 4, while 12345 sums to 15 and stays.
        QTest::newRow("a non-digit item is still tested by the other filters")
            << FiveStarSetup([](FiveStarSettings& s) { s.sums = {10}; }) << "1234a 12345" << "12345";
        // Leading, trailing and doubled blanks split items without producing empty ones.
        QTest::newRow("two blanks make no empty item") << FiveStarSetup([](FiveStarSettings&) {})
                                                       << " 12345  54321 " << "12345 54321";
        // Line breaks, CRLF included, separate items. 12345 sums to 15 and drops, while 11111 and
        // 54322 stay.
        QTest::newRow("one number a line") << FiveStarSetup([](FiveStarSettings& s) { s.sums = {15}; })
                                           << "\n11111\r\n12345\n54322\n" << "11111 54322";
        // With a typed base the group-kind and row filters do not apply, so 11111 and 00000 both
        // survive even though row 0 allows only 9.
        QTest::newRow("typed base skips the database filters")
            << FiveStarSetup([](FiveStarSettings& s) { s.groupKinds = {"豹子"}; s.rows[0] = "9"; }) << "11111 00000"
            << "11111 00000";
    }

    void typedBase()
    {
        QFETCH(FiveStarSetup, setup);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        FiveStarSettings settings;
        setup(settings);
        settings.typed = typed.toStdString();
        // No table is passed, because a typed base draws nothing from the database.
        const auto outcome = MakeFiveStar(settings, nullptr);
        QVERIFY2(outcome.ok(), outcome.ok() ? "" : outcome.error().message.c_str());
        QCOMPARE(q(outcome->result), result);
    }

    // The repeat kill compares with the newest draw that has a result; without one it refuses
    // rather than kill nothing.
    void repeatNeedsANumericLatestDraw_data()
    {
        QTest::addColumn<QString>("latestDraw");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("error");
        // The missing-result marker, an empty text and a four-digit draw all count as having no
        // usable draw.
        QTest::newRow("missing result") << "——" << false << "没有可用的最新开奖号码（五位数字），无法杀直落。";
        QTest::newRow("none") << "" << false << "没有可用的最新开奖号码（五位数字），无法杀直落。";
        QTest::newRow("four digits") << "1234" << false << "没有可用的最新开奖号码（五位数字），无法杀直落。";
        // A typed base skips the repeat kill, so the missing draw is not an error.
        QTest::newRow("a typed base has no repeat kill") << "" << true << QString();
        QTest::newRow("12345") << "12345" << false << QString();
    }
    void repeatNeedsANumericLatestDraw()
    {
        QFETCH(QString, latestDraw);
        QFETCH(bool, typed);
        QFETCH(QString, error);
        FiveStarSettings settings;
        settings.repeat = 1;
        settings.latestDraw = s(latestDraw);
        if (typed)
            settings.typed = "12345 67890";
        const auto outcome = MakeFiveStar(settings, &Table());
        if (!error.isEmpty()) {
            QVERIFY(!outcome.ok());
            QCOMPARE(q(outcome.error().message), error);
            return;
        }
        QVERIFY(outcome.ok());
        // 9^5 numbers share no position with 12345.
        QCOMPARE(Entries(outcome->result).size(), typed ? 2 : 59049);
    }

    void newestDrawNumberPassesOverMissingResults()
    {
        // Returns the first entry that is a number, passing over missing-result markers. It
        // returns nothing when every entry is missing or the list is empty.
        QCOMPARE(NewestDrawNumber({"——", "——", "12345", "54321"}), std::optional<std::string>("12345"));
        QCOMPARE(NewestDrawNumber({"——"}), std::optional<std::string>());
        QCOMPARE(NewestDrawNumber({}), std::optional<std::string>());
    }

    void countChoicesStopGeneration()
    {
        // A banker digit without a hit count, or groups without a group count, each stop
        // generation with their own message instead of filtering.
        FiveStarSettings settings;
        settings.banker.digits = "3";
        auto outcome = MakeFiveStar(settings, &Table());
        QVERIFY(!outcome.ok());
        QCOMPARE(q(outcome.error().message), q(kMessageBankerWithoutCount));
        settings = {};
        settings.banker.groups = " 123 ";
        outcome = MakeFiveStar(settings, &Table());
        QVERIFY(!outcome.ok());
        QCOMPARE(q(outcome.error().message), q(kMessageGroupsWithoutCount));
        QVERIFY(!MakeFiveStar(FiveStarSettings{}, nullptr).ok()); // no database to draw from
    }

    void killCountsFollowTheOrder()
    {
        // Kills follow filter order. The ten all-equal numbers go to the group filter, so sums 0
        // and 45 find nothing new. Of the recent numbers, only 12345 is still alive to kill.
        FiveStarSettings settings;
        settings.groupKinds = {"豹子"};
        settings.sums = {0, 45};
        settings.recent = "11111 12345";
        const auto outcome = MakeFiveStar(settings, &Table());
        QVERIFY(outcome.ok());
        const std::vector<FilterKillCount> expected = {{"组选", 10}, {"和值", 0}, {"近期开出号", 1}};
        QCOMPARE(outcome->kills, expected);
    }

    void cancelStops()
    {
        // With the flag already set, generation stops and reports cancellation instead of a
        // result.
        std::atomic<bool> cancel{true};
        const auto outcome = MakeFiveStar(FiveStarSettings{}, &Table(), &cancel);
        QVERIFY(!outcome.ok());
        QCOMPARE(q(outcome.error().message), q(kMessageCancelled));
    }

    void settingsFileRoundTrip()
    {
        // Every field set here, including the unparsed pair-list text "1,2 3", must survive
        // writing to JSON and reading back unchanged.
        FiveStarSettings settings;
        settings.rows[2] = "13";
        settings.banker.digits = "12";
        settings.banker.counts = {5};
        settings.combos = "123";
        settings.sums = {45};
        settings.roadText = "01201";
        settings.size = "大大小小大";
        settings.fiveShapes = {"二三连"};
        settings.groupKinds = {"组120"};
        settings.repeat = 3;
        settings.latestDraw = "12345";
        settings.pairSums = "1,2 3";
        settings.pairDiffs = "0";
        const auto back = FiveStarSettingsFromJson(FiveStarSettingsToJson(settings));
        QVERIFY(back.ok());
        QVERIFY(*back == settings);
    }

    void settingsFileErrors_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("error");
        // Each row breaks one rule: repeat outside 1–4, a shape or kind name not on the list, an
        // array where text is expected, a sum above 45, or an unknown key.
        QTest::newRow("repeat range") << R"({"repeat": 5})" << R"(键 "repeat"：5 不在 1–4 之间)";
        QTest::newRow("shape name") << R"({"fiveShapes": ["上山", "六连"]})"
                                    << R"(键 "fiveShapes"："六连" 不是可选的值)";
        QTest::newRow("group kind") << R"({"groupKinds": ["组 60"]})"
                                    << R"(键 "groupKinds"："组 60" 不是可选的值)";
        QTest::newRow("box is text") << R"({"size": ["大大大大大"]})" << R"(键 "size"：应为文本，而不是数组)";
        QTest::newRow("sum range") << R"({"sums": [46]})" << R"(键 "sums"：46 不在 0–45 之间)";
        QTest::newRow("unknown key") << R"({"roads": []})" << R"(未知的键 "roads")";
    }

    void settingsFileErrors()
    {
        QFETCH(QString, json);
        QFETCH(QString, error);
        const auto settings = FiveStarSettingsFromJson(json.toStdString());
        QVERIFY(!settings.ok());
        QCOMPARE(q(settings.error().message), error);
    }

    void pairListBoxKeepsWholeListsOnce()
    {
        // Stored lists are shown with commas, each distinct list once in first-seen order, joined
        // by blanks. StoredPairListItems reverses this and ignores extra blanks.
        QCOMPARE(q(PairListBox({"1][2][3", "1][2", "1][2][3"})), QString("1,2,3 1,2"));
        QCOMPARE(q(PairListBox({})), QString());
        const std::vector<std::string> items = {"1][2][3", "1][2"};
        QCOMPARE(StoredPairListItems("1,2,3  1,2 "), items);
    }

    void recentPatterns()
    {
        // Missing results are skipped. 12345 and 45678 both give 12012, which is kept once,
        // followed by 00000.
        QCOMPARE(q(RecentPatterns(PatternKind::Road, {"12345", "——", "45678", "00000"})), QString("12012 00000"));
        QCOMPARE(q(RecentPatterns(PatternKind::Size, {"56789", "01234"})), QString("大大大大大 小小小小小"));
    }

    void addThreeDigitComboAsTheFiveStarMakerUsesIt()
    {
        // A complete pick is appended as a three-digit combo separated by a blank, and a pick with
        // any empty digit is refused.
        QCOMPARE(q(AddThreeDigitCombo("", "1", "2", "3").value()), QString("123"));
        QCOMPARE(q(AddThreeDigitCombo("123", "4", "5", "6").value()), QString("123 456"));
        QVERIFY(!AddThreeDigitCombo("123", "4", "", "6").ok());
    }

    void pairHistory_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QStringList>("lists");
        QTest::addColumn<QStringList>("omissions");
        // 12345 and 54321 share the sums list 3,4,5,6,7,8,9, and 11111 has only 2.
        QTest::newRow("sums") << 1 << QStringList{"12345", "54321", "11111"}
                              << QStringList{"3,4,5,6,7,8,9", "3,4,5,6,7,8,9", "2"} << QStringList{"0", "1", ""};
        QTest::newRow("differences, no repeat")
            << 2 << QStringList{"12345", "11111", "22222", "00000"} << QStringList{"1,2,3,4", "0", "0", "0"}
            << QStringList{"3", "0", "0", ""};
        // A missing-result draw gets an empty list and an empty omission.
        QTest::newRow("missing result") << 1 << QStringList{"——", "12345"} << QStringList{"", "3,4,5,6,7,8,9"}
                                        << QStringList{"", ""};
    }

    void pairHistory()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, lists);
        QFETCH(QStringList, omissions);
        std::vector<std::string> periods, draws;
        for (int i = 0; i < numbers.size(); ++i) {
            // Periods are 261213 followed by 100+i, and the expected serial is only that trailing
            // 100+i.
            periods.push_back("261213" + std::to_string(100 + i));
            draws.push_back(numbers[i].toStdString());
        }
        const auto rows = PairHistory(static_cast<PairListKind>(kind), periods, draws);
        QCOMPARE(static_cast<int>(rows.size()), numbers.size());
        for (int i = 0; i < numbers.size(); ++i) {
            const auto& row = rows[static_cast<std::size_t>(i)];
            QCOMPARE(q(row.serial), QString::number(100 + i));
            QCOMPARE(q(row.list), lists[i]);
            QCOMPARE(q(row.omission), omissions[i]);
        }
    }
};

QTEST_APPLESS_MAIN(TestFiveStarMaker)
#include "TestFiveStarMaker.moc"
