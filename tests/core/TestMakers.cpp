/*
 * Table-driven tests for the number makers and their helpers. Each row stores a setup function
 * that fills a default settings object; the maker runs on it, and CheckOutcome compares either the
 * exact error message or the result's count, the numbers kept and killed, and the exact text.
 * Other tests cover how kills are counted per filter, and compare typed bases with a reference
 * text-editing rule over seeded random inputs. They also cover line and blank handling in typed
 * lists and the three-code combination rule shared by the four- and five-star makers. The helpers
 * under test are CollectRecent, Complement, the consecutive lists, the box edits, RecentGridRow
 * and the pattern toggles.
 */
#include "TestSupport.h"
#include "makers/FiveStarMaker.h"
#include "makers/FourStarMaker.h"
#include "makers/MakerModel.h"
#include "makers/MakerTests.h"
#include "makers/ThreeStarMaker.h"
#include "makers/TwoStarMaker.h"
#include "text/TextUtil.h"

#include <functional>
#include <random>

using namespace qinglan;
using namespace qinglan::makers;

using TwoStarSetup = std::function<void(TwoStarSettings&)>;
using ThreeStarSetup = std::function<void(ThreeStarSettings&)>;
// Registered as metatypes so that std::function setups can be stored in QTest data columns.
Q_DECLARE_METATYPE(TwoStarSetup)
Q_DECLARE_METATYPE(ThreeStarSetup)

namespace {

// The typed base of the maker of that width, with only the sums to kill.
Result<MakerOutcome> MakeTyped(int width, const std::string& typed, const std::set<int>& sums)
{
    // Only typed and sums are set; every other filter keeps its default.
    switch (width) {
    case 2: {
        TwoStarSettings settings;
        settings.typed = typed;
        settings.sums = sums;
        return MakeTwoStar(settings);
    }
    case 3: {
        ThreeStarSettings settings;
        settings.typed = typed;
        settings.sums = sums;
        return MakeThreeStar(settings);
    }
    case 4: {
        FourStarSettings settings;
        settings.typed = typed;
        settings.sums = sums;
        return MakeFourStar(settings);
    }
    // Any width other than 2, 3 or 4 goes to the five-star maker, which receives nullptr as its
    // second argument.
    default: {
        FiveStarSettings settings;
        settings.typed = typed;
        settings.sums = sums;
        return MakeFiveStar(settings, nullptr);
    }
    }
}

} // namespace

namespace {

// Checks a generation against a row: the message that stopped it, or the count, the numbers that
// must and must not be in the result and, when given, the whole result.
void CheckOutcome(const Result<MakerOutcome>& outcome, const QString& error, int count,
                  const QStringList& kept, const QStringList& killed, const QString& exact)
{
    // A non-empty expected error means the row expects a refusal; the message must match exactly
    // and nothing else is checked.
    if (!error.isEmpty()) {
        QVERIFY(!outcome.ok());
        QCOMPARE(q(outcome.error().message), error);
        return;
    }
    QVERIFY2(outcome.ok(), outcome.ok() ? "" : outcome.error().message.c_str());
    const QString result = q(outcome->result);
    // An empty result gives an empty list rather than one empty entry, so a count of 0 compares
    // correctly.
    const QStringList entries = result.isEmpty() ? QStringList() : result.split(' ');
    QCOMPARE(entries.size(), count);
    for (const auto& number : kept)
        QVERIFY2(entries.contains(number), qPrintable(number + " should stay"));
    for (const auto& number : killed)
        QVERIFY2(!entries.contains(number), qPrintable(number + " should be killed"));
    // An exact text also checks order and repeats, which the count and contains checks miss.
    if (!exact.isEmpty())
        QCOMPARE(result, exact);
}

void AddOutcomeColumns()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QStringList>("killed");
    QTest::addColumn<QString>("exact");
}

} // namespace

class TestMakers : public QObject
{
    Q_OBJECT

private slots:
    void twoStar_data()
    {
        QTest::addColumn<TwoStarSetup>("setup");
        AddOutcomeColumns();
        const QString none;
        QTest::newRow("all digits, no filter") << TwoStarSetup([](TwoStarSettings&) {}) << none << 100
                                               << QStringList{"00", "99"} << QStringList() << none;
        // With five digits allowed in each row, the result is 5 × 5 = 25 numbers.
        QTest::newRow("大 in both rows")
            << TwoStarSetup([](TwoStarSettings& s) {
                   s.rows = {"56789", "56789"};
               })
            << none << 25 << QStringList() << QStringList()
            << "55 56 57 58 59 65 66 67 68 69 75 76 77 78 79 85 86 87 88 89 95 96 97 98 99";
        // 19 numbers contain a 3 (10 + 10 − 1). In distinct mode, 33 counts as one hit and stays.
        // In repeated mode below, 33 counts as two hits and is killed, which leaves 18.
        QTest::newRow("banker 3 count 1, distinct") << TwoStarSetup([](TwoStarSettings& s) {
            s.banker.digits = "3";
            s.banker.counts = {1};
        }) << none << 19 << QStringList{"33", "34"} << QStringList{"44"}
                                                    << none;
        QTest::newRow("banker 3 count 1, repeated") << TwoStarSetup([](TwoStarSettings& s) {
            s.banker.digits = "3";
            s.banker.counts = {1};
            s.banker.countMode = CountMode::Repeated;
        }) << none << 18 << QStringList{"34", "43"} << QStringList{"33"}
                                                    << none;
        // Count 0 keeps only numbers with no 5, which is 9 × 9 = 81.
        QTest::newRow("banker 5 count 0") << TwoStarSetup([](TwoStarSettings& s) {
            s.banker.digits = "5";
            s.banker.counts = {0};
        }) << none << 81 << QStringList{"00", "99"}
                                          << QStringList{"05", "50", "55"} << none;
        // Counts without banker digits test nothing, so all 100 numbers stay.
        QTest::newRow("banker counts without banker digits test nothing")
            << TwoStarSetup([](TwoStarSettings& s) { s.banker.counts = {2}; }) << none << 100 << QStringList()
            << QStringList() << none;
        // Every digit lies in one of the two groups, so each number hits 1 or 2 groups and all 100
        // stay. With count 1 only, both digits must share a group: 25 + 25 = 50 numbers.
        QTest::newRow("groups hit 1 or 2") << TwoStarSetup([](TwoStarSettings& s) {
            s.banker.groups = "56789 01234";
            s.banker.groupCounts = {1, 2};
        }) << none << 100 << QStringList{"05", "56"}
                                           << QStringList() << none;
        QTest::newRow("groups hit 1 only") << TwoStarSetup([](TwoStarSettings& s) {
            s.banker.groups = "56789 01234";
            s.banker.groupCounts = {1};
        }) << none << 50 << QStringList{"56", "01"}
                                           << QStringList{"05", "50"} << none;
        // "5  0" splits into "5", an empty group and "0". No number hits all three groups, so
        // count 3 kills every number.
        QTest::newRow("a double blank makes a group nothing hits") << TwoStarSetup([](TwoStarSettings& s) {
            s.banker.groups = "5  0";
            s.banker.groupCounts = {3};
        }) << none << 0 << QStringList() << QStringList{"50"} << none;
        QTest::newRow("banker digit without count")
            << TwoStarSetup([](TwoStarSettings& s) { s.banker.digits = "3"; })
            << "您选择了胆码,但没有选择中出胆数。" << 0 << QStringList() << QStringList() << none;
        QTest::newRow("groups without count")
            << TwoStarSetup([](TwoStarSettings& s) { s.banker.groups = " 123 "; })
            << "您选择了胆组,但没有选择中出胆组数。" << 0 << QStringList() << QStringList() << none;
        QTest::newRow("blank groups are no groups")
            << TwoStarSetup([](TwoStarSettings& s) { s.banker.groups = "   "; }) << none << 100
            << QStringList() << QStringList() << none;
        // 12*34 kills one digit from 12 followed by one from 34, which is 4 numbers, leaving 96.
        QTest::newRow("compound 12*34")
            << TwoStarSetup([](TwoStarSettings& s) { s.compound = "12*34"; }) << none << 96
            << QStringList{"12", "34"} << QStringList{"13", "14", "23", "24"} << none;
        // The outer blanks are trimmed, and 1*3 is already inside 12*34, so the count stays at 96.
        QTest::newRow("compound 12*34 1*3")
            << TwoStarSetup([](TwoStarSettings& s) { s.compound = " 12*34 1*3 "; }) << none << 96
            << QStringList() << QStringList{"13", "14", "23", "24"} << none;
        // Parts after the second are ignored, so only 12 is killed; 23 stays, leaving 99.
        QTest::newRow("compound further parts ignored")
            << TwoStarSetup([](TwoStarSettings& s) { s.compound = "1*2*3"; }) << none << 99
            << QStringList{"23"} << QStringList{"12"} << none;
        QTest::newRow("compound without *")
            << TwoStarSetup([](TwoStarSettings& s) { s.compound = "12"; }) << "杀垃圾复式格式不正确。" << 0
            << QStringList() << QStringList() << none;
        QTest::newRow("compound with an empty entry")
            << TwoStarSetup([](TwoStarSettings& s) { s.compound = "1*2  3*4"; }) << "杀垃圾复式格式不正确。"
            << 0 << QStringList() << QStringList() << none;
        // Commas separate entries. Sum 10 kills 55, which leaves "05 50".
        QTest::newRow("typed 05,50,55, sum 10") << TwoStarSetup([](TwoStarSettings& s) {
            s.typed = "05,50,55";
            s.sums = {10};
        }) << none << 2 << QStringList() << QStringList()
                                                << "05 50";
        QTest::newRow("typed keeps order and repeats")
            << TwoStarSetup([](TwoStarSettings& s) { s.typed = " 91,12  91 "; }) << none << 3 << QStringList()
            << QStringList() << "91 12 91";
        // Numbers are tested in order from 00. 14 does not occur in the text when its turn comes,
        // but 23 does, inside 1234 and as its own entry. Deleting 23 everywhere leaves "14".
        QTest::newRow("typed: a killed text is deleted inside a longer entry")
            << TwoStarSetup([](TwoStarSettings& s) {
                   s.typed = "1234 23";
                   s.sums = {5};
               })
            << none << 1 << QStringList() << QStringList() << "14";
        // Sum 0 kills only 00, and span 0 kills the ten doubles, 00 among them, so 90 stay.
        QTest::newRow("sum 0 and span 0") << TwoStarSetup([](TwoStarSettings& s) {
            s.sums = {0};
            s.spans = {0};
        }) << none << 90 << QStringList{"01"}
                                          << QStringList{"00", "11", "99"} << none;
        // 大小 kills a big first digit (5 to 9) followed by a small second digit (0 to 4), which is
        // 25 numbers, leaving 75.
        QTest::newRow("size 大小") << TwoStarSetup([](TwoStarSettings& s) { s.size = {"大小"}; }) << none
                                   << 75 << QStringList{"55", "04"} << QStringList{"50", "94"} << none;
        QTest::newRow("parity 奇偶, edge 中中, road 00") << TwoStarSetup([](TwoStarSettings& s) {
            s.parity = {"奇偶"};
            s.edge = {"中中"};
            s.roads = {"00"};
        }) << none << 47 << QStringList{"11"} << QStringList{"10", "23", "03", "36"}
                                                         << none;
        // The blanks are trimmed, and the two recent numbers are killed, leaving 98.
        QTest::newRow("recent numbers")
            << TwoStarSetup([](TwoStarSettings& s) { s.recent = " 45 11 "; }) << none << 98
            << QStringList{"14", "51"} << QStringList{"45", "11"} << none;
    }
    void twoStar()
    {
        QFETCH(TwoStarSetup, setup);
        QFETCH(QString, error);
        QFETCH(int, count);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, killed);
        QFETCH(QString, exact);
        TwoStarSettings settings;
        setup(settings);
        CheckOutcome(MakeTwoStar(settings), error, count, kept, killed, exact);
    }

    void threeStar_data()
    {
        QTest::addColumn<ThreeStarSetup>("setup");
        AddOutcomeColumns();
        const QString none;
        const auto shapes = [](std::vector<std::string> names) {
            return ThreeStarSetup([names](ThreeStarSettings& s) { s.shapes = names; });
        };
        QTest::newRow("all digits, no filter") << ThreeStarSetup([](ThreeStarSettings&) {}) << none << 1000
                                               << QStringList{"000", "999"} << QStringList() << none;
        // Five digits in each of three rows give 5^3 = 125 numbers.
        QTest::newRow("边 in every row") << ThreeStarSetup([](ThreeStarSettings& s) {
            s.rows = {"01789", "01789", "01789"};
        }) << none << 125 << QStringList{"000", "999", "179"}
                                         << QStringList{"200"} << none;
        QTest::newRow("上阶梯") << shapes({"上阶梯"}) << none << 1000 - 210
                                << QStringList{"111", "121", "210"} << QStringList{"112", "012"} << none;
        QTest::newRow("下阶梯") << shapes({"下阶梯"}) << none << 1000 - 210 << QStringList{"222"}
                                << QStringList{"210", "221"} << none;
        QTest::newRow("对子 shapes") << shapes({"左对子", "右对子", "边对子"}) << none << 1000 - 270
                                     << QStringList{"111", "123"} << QStringList{"112", "122", "121"} << none;
        // Every three-digit number is 组六, 组三 or 豹子 (720 + 270 + 10), so nothing is left.
        QTest::newRow("组六 组三 豹子")
            << shapes({"组六", "组三", "豹子"}) << none << 0 << QStringList() << QStringList() << none;
        QTest::newRow("豹子") << shapes({"豹子"}) << none << 990 << QStringList{"112"}
                              << QStringList{"000", "777"} << none;
        QTest::newRow("凸形号 凹形号")
            << shapes({"凸形号", "凹形号"}) << none << 1000 - 285 - 285 << QStringList{"122", "100"}
            << QStringList{"121", "181", "101"} << none;
        QTest::newRow("两连号") << shapes({"两连号"}) << none << 580 << QStringList{"019", "000"}
                                << QStringList{"090", "011", "989"} << none;
        QTest::newRow("三连号") << shapes({"三连号"}) << none << 940 << QStringList{"090", "013"}
                                << QStringList{"019", "890", "901", "987"} << none;
        // One digit from each part in that order gives 2 × 2 × 2 = 8 kills, leaving 992.
        QTest::newRow("compound 12*34*56")
            << ThreeStarSetup([](ThreeStarSettings& s) { s.compound = "12*34*56"; }) << none << 992
            << QStringList{"134", "356"}
            << QStringList{"135", "136", "145", "146", "235", "236", "245", "246"} << none;
        QTest::newRow("compound entries with double blanks")
            << ThreeStarSetup([](ThreeStarSettings& s) { s.compound = " 1*2*3   4*5*6 "; }) << none << 998
            << QStringList() << QStringList{"123", "456"} << none;
        QTest::newRow("compound 12*34")
            << ThreeStarSetup([](ThreeStarSettings& s) { s.compound = "12*34"; }) << "杀复式数据格式不正确。"
            << 0 << QStringList() << QStringList() << none;
        QTest::newRow("compound of four parts")
            << ThreeStarSetup([](ThreeStarSettings& s) { s.compound = "1*2*3*4"; })
            << "杀复式数据格式不正确。" << 0 << QStringList() << QStringList() << none;
        // 54 numbers hold both a 3 and a 7: 1000 − 729 − 729 + 512.
        QTest::newRow("combination 37")
            << ThreeStarSetup([](ThreeStarSettings& s) { s.combos = "37"; }) << none << 1000 - 54
            << QStringList{"333", "777"} << QStringList{"137", "773", "370"} << none;
        QTest::newRow("combination of three characters")
            << ThreeStarSetup([](ThreeStarSettings& s) { s.combos = "37 123"; }) << "二码组合数据格式不正确。"
            << 0 << QStringList() << QStringList() << none;
        // Every candidate starts with 0, and the row expects "00" to kill all 100, so the
        // malformed "1" is never reached and no error is raised.
        QTest::newRow("a bad combination no candidate reaches") << ThreeStarSetup([](ThreeStarSettings& s) {
            s.rows = {"0", std::string(kAllDigits), std::string(kAllDigits)};
            s.combos = "00 1";
        }) << none << 0 << QStringList() << QStringList() << none;
        // Empty rows give no candidates, so the malformed combination raises no error.
        QTest::newRow("a bad combination with an empty base") << ThreeStarSetup([](ThreeStarSettings& s) {
            s.rows = {"", "", ""};
            s.combos = "123";
        }) << none << 0 << QStringList() << QStringList() << none;
        // One digit from each group in any order: 3 × 3 × 4 choices × 6 orders = 216 kills.
        QTest::newRow("broken groups 012*345*6789")
            << ThreeStarSetup([](ThreeStarSettings& s) { s.broken = "012*345*6789"; }) << none << 1000 - 216
            << QStringList{"013", "999"} << QStringList{"036", "630"} << none;
        QTest::newRow("broken group of two parts")
            << ThreeStarSetup([](ThreeStarSettings& s) { s.broken = "1*2"; }) << "断组数据格式不正确。" << 0
            << QStringList() << QStringList() << none;
        // Exactly one 3 in three digits gives 3 × 81 = 243 numbers. In distinct mode below, any
        // number containing a 3 hits, which is 1000 − 729 = 271.
        QTest::newRow("banker 3 count 1, repeated") << ThreeStarSetup([](ThreeStarSettings& s) {
            s.banker.digits = "3";
            s.banker.counts = {1};
            s.banker.countMode = CountMode::Repeated;
        }) << none << 243 << QStringList{"301"} << QStringList{"303", "333"}
                                                    << none;
        QTest::newRow("banker 3 count 1, distinct") << ThreeStarSetup([](ThreeStarSettings& s) {
            s.banker.digits = "3";
            s.banker.counts = {1};
        }) << none << 271 << QStringList{"303", "333"}
                                                    << QStringList{"000"} << none;
        // Span 9 kills 54 numbers and road 000 kills 4^3 = 64, with 18 in both. 999, the only sum
        // of 27, is among the road kills, so 100 are killed in all.
        QTest::newRow("sum 27, span 9, road 000") << ThreeStarSetup([](ThreeStarSettings& s) {
            s.sums = {27};
            s.spans = {9};
            s.roads = {"000"};
        }) << none << 900 << QStringList{"111"} << QStringList{"999", "369", "090"}
                                                  << none;
        QTest::newRow("size, parity and edge patterns") << ThreeStarSetup([](ThreeStarSettings& s) {
            s.size = {"大大大"};
            s.parity = {"奇奇奇"};
            s.edge = {"中中中"};
        }) << none << 1000 - 125 - 125 - 125 + 27 + 8 + 8 - 1
                                                        << QStringList{"000"}
                                                        << QStringList{"555", "111", "999", "234"} << none;
        QTest::newRow("typed base with a recent list") << ThreeStarSetup([](ThreeStarSettings& s) {
            s.typed = "123,456 123\n789";
            s.recent = "456";
        }) << none << 3 << QStringList() << QStringList()
                                                       << "123 123 789"; // a line break separates too
    }
    void threeStar()
    {
        QFETCH(ThreeStarSetup, setup);
        QFETCH(QString, error);
        QFETCH(int, count);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, killed);
        QFETCH(QString, exact);
        ThreeStarSettings settings;
        setup(settings);
        CheckOutcome(MakeThreeStar(settings), error, count, kept, killed, exact);
    }

    // Each candidate counts once, for the first test in test order that kills it.
    void killCountsGoToTheFirstKiller()
    {
        // Sums 0 and 27 take 000 and 999 first. Span 0 then takes the other 8 triples, which
        // leaves 豹子 nothing; the summary leaves out the zero count.
        ThreeStarSettings settings;
        settings.sums = {0, 27};
        settings.spans = {0};
        settings.shapes = {"组三", "豹子"};
        const auto outcome = MakeThreeStar(settings);
        QVERIFY(outcome.ok());
        const std::vector<FilterKillCount> expected = {{"和值", 2}, {"跨度", 8}, {"组三", 270}, {"豹子", 0}};
        QVERIFY(outcome->kills == expected);
        QCOMPARE(q(KillSummary(outcome->kills)), QString("和值 −2 · 跨度 −8 · 组三 −270"));
    }

    // The shortcut for clean lists and the text edit give the same result.
    void cleanAndTextBasesAgree()
    {
        // A fixed seed makes the 40 random rounds repeat the same way on every run.
        std::mt19937 random(7);
        for (int round = 0; round < 40; ++round) {
            ThreeStarSettings settings;
            std::string typed;
            for (int i = 0; i < 300; ++i)
                typed += CandidateText(static_cast<int>(random() % 1000), 3) + " ";
            settings.sums = {static_cast<int>(random() % 28)};
            settings.spans = {static_cast<int>(random() % 10)};
            settings.shapes = {"两连号"};
            settings.recent = CandidateText(static_cast<int>(random() % 1000), 3);
            settings.typed = typed;
            const auto clean = MakeThreeStar(settings);
            // A trailing "x" keeps the base from being a clean list, which forces the text path.
            // The result must be the clean result with " x" appended, and the kill counts must
            // match.
            settings.typed = typed + "x";
            const auto text = MakeThreeStar(settings);
            QVERIFY(clean.ok() && text.ok());
            QCOMPARE(q(text->result), q(clean->result.empty() ? "x" : clean->result + " x"));
            QVERIFY(text->kills == clean->kills);
        }
    }

    // Any base, whatever its entries and separators, gives what editing its text number by number
    // gives.
    void anyBaseFollowsTheTextRule()
    {
        std::mt19937 random(3);
        const std::vector<std::string> separators = {" ", "  ", "\n", " \n", "x", "中"};
        for (int round = 0; round < 200; ++round) {
            std::vector<char> table(1000);
            // About a third of the numbers are marked for killing.
            for (auto& kill : table)
                kill = random() % 3 == 0;
            std::string base;
            const int entries = static_cast<int>(random() % 40);
            for (int i = 0; i < entries; ++i) {
                const int digits = 1 + static_cast<int>(random() % 5);
                for (int d = 0; d < digits; ++d)
                    base += static_cast<char>('0' + random() % 10);
                base += separators[random() % separators.size()];
            }
            // The rule as it stands: each number in turn, when its text occurs, is tested and
            // deleted wherever it stands.
            std::string expected = base;
            int killed = 0;
            for (int n = 0; n < 1000; ++n) {
                const std::string text = CandidateText(n, 3);
                if (expected.find(text) == std::string::npos || !table[static_cast<std::size_t>(n)])
                    continue;
                ++killed;
                std::string edited;
                // Copies the text between occurrences and skips three characters at each one, so
                // every occurrence is deleted.
                for (std::size_t at = expected.find(text), from = 0;; at = expected.find(text, from)) {
                    edited += expected.substr(from, at == std::string::npos ? std::string::npos : at - from);
                    if (at == std::string::npos)
                        break;
                    from = at + 3;
                }
                expected = edited;
            }
            // Double blanks collapse and the ends are trimmed. Separators such as "x" and "中" stay
            // as they are.
            while (expected.find("  ") != std::string::npos)
                expected.replace(expected.find("  "), 2, " ");
            expected = std::string(TrimBlanks(expected));

            // A single test named "k" whose verdict for each number comes from the table.
            const std::vector<MakerTest> tests = {{"k",
                                                   [&table](int n) {
                                                       return table[static_cast<std::size_t>(n)]
                                                                  ? Verdict::Kill
                                                                  : Verdict::Keep;
                                                   },
                                                   {}}};
            const auto outcome = RunMakerTests(base, 3, tests);
            QVERIFY(outcome.ok());
            QCOMPARE(q(outcome->result), q(expected));
            // The kill count must equal the number of candidates that were both found in the text
            // and marked.
            QCOMPARE(outcome->kills[0].killed, killed);
        }
    }

    // A list typed or pasted one number a line is a list of numbers in every maker: each line is a
    // candidate that the filters test, and the result never starts with a line break.
    void typedLinesAreEntriesInEveryMaker_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("sums");
        QTest::addColumn<QString>("result");
        QTest::newRow("2x leading line break") << 2 << "\n34\n56" << QList<int>{} << "34 56";
        // Windows line breaks separate entries, and sum 7 kills 34.
        QTest::newRow("2x Windows lines, sum 7") << 2 << "34\r\n56\r\n" << QList<int>{7} << "56";
        QTest::newRow("3x lines and blanks, sum 6") << 3 << "\n123\n 456 \n789" << QList<int>{6} << "456 789";
        // A blank separates entries as a line break does, and sum 4 kills 1111.
        QTest::newRow("4x lines, sum 4") << 4 << "1234\n5678 1111" << QList<int>{4} << "1234 5678";
        QTest::newRow("4x empty lines") << 4 << "\n1234\n\n5678\n" << QList<int>{} << "1234 5678";
        QTest::newRow("5x lines, sum 15") << 5 << "12345\r\n11111\n" << QList<int>{15} << "11111";
        QTest::newRow("5x two blanks make no empty item") << 5 << " 12345  54321 " << QList<int>{} << "12345 54321";
    }
    void typedLinesAreEntriesInEveryMaker()
    {
        QFETCH(int, width);
        QFETCH(QString, typed);
        QFETCH(QList<int>, sums);
        QFETCH(QString, result);
        // The list of sums becomes the std::set the settings hold.
        const auto outcome = MakeTyped(width, s(typed), std::set<int>(sums.begin(), sums.end()));
        QVERIFY2(outcome.ok(), outcome.ok() ? "" : outcome.error().message.c_str());
        QCOMPARE(q(outcome->result), result);
    }

    // 杀三码组合 reads an entry the same way in the four- and five-star makers: its first, second
    // and last characters, anywhere in the candidate. Both take typed entries of any length whole,
    // so the same typed list must come out the same.
    void fourAndFiveStarCombosFollowOneRule_data()
    {
        QTest::addColumn<QString>("combos");
        QTest::addColumn<QString>("result");
        const QString typed = "1234 12345 19345 31299 1a2 12 a21x 5";
        // 123 kills every entry that holds 1, 2 and 3 anywhere: 1234, 12345 and 31299.
        QTest::newRow("three digits") << "123" << "19345 1a2 12 a21x 5";
        // 1293 is read as 1, 2 and 3, so it kills the same entries as 123.
        QTest::newRow("four characters: first, second, last") << "1293" << "19345 1a2 12 a21x 5";
        QTest::newRow("two characters") << "19" << "1234 12345 1a2 12 a21x 5";
        QTest::newRow("a letter") << "1a2" << "1234 12345 19345 31299 12 5";
        // An empty entry between the two blanks kills every entry.
        QTest::newRow("two blanks leave an empty entry that kills all") << "123  456" << "";
    }
    void fourAndFiveStarCombosFollowOneRule()
    {
        QFETCH(QString, combos);
        QFETCH(QString, result);
        const std::string typed = "1234 12345 19345 31299 1a2 12 a21x 5";
        FourStarSettings four;
        four.typed = typed;
        four.combos = s(combos);
        FiveStarSettings five;
        five.typed = typed;
        five.combos = s(combos);
        const auto fourOutcome = MakeFourStar(four);
        const auto fiveOutcome = MakeFiveStar(five, nullptr);
        QVERIFY(fourOutcome.ok() && fiveOutcome.ok());
        QCOMPARE(q(fourOutcome->result), result);
        QCOMPARE(q(fiveOutcome->result), result);
    }

    void collectRecent_data()
    {
        QTest::addColumn<QStringList>("draws");
        QTest::addColumn<QString>("positions");
        QTest::addColumn<QString>("expected");
        // Positions 45 take the last two digits of each draw. The second 45 is a repeat and is
        // added once.
        QTest::newRow("十个") << QStringList{"12345", "67845", "11111"} << "45"
                              << "45 11";
        // A draw without a number, such as "——", is skipped.
        QTest::newRow("百十个 skips a missing result")
            << QStringList{"12345", "——", "99345", "00000"} << "345"
            << "345 000";
        QTest::newRow("a repeated text is added once") << QStringList{"00123", "99923"} << "45"
                                                       << "23";
        QTest::newRow("no draws") << QStringList() << "45"
                                  << "";
    }
    void collectRecent()
    {
        QFETCH(QStringList, draws);
        QFETCH(QString, positions);
        QFETCH(QString, expected);
        std::vector<std::string> numbers;
        for (const auto& draw : draws)
            numbers.push_back(s(draw));
        QCOMPARE(q(CollectRecent(numbers, PositionSet::parse(s(positions)).value())), expected);
    }

    void complement()
    {
        QCOMPARE(q(Complement("", 2)).split(' ').size(), 100);
        QCOMPARE(q(Complement("", 3)).split(' ').size(), 1000);
        // Complementing twice gives each number once, in ascending order, whatever the order and
        // repeats of the input.
        QCOMPARE(q(Complement(Complement("55 12 55", 2), 2)), QString("12 55"));
        // Containment: 123 holds 12 and 23.
        const QString all = q(Complement("123", 2));
        // Both 12 and 23 occur in 123, so only those two of the 100 are left out.
        QVERIFY(!all.split(' ').contains("12") && !all.split(' ').contains("23") &&
                all.split(' ').size() == 98);
    }

    void inARowLists()
    {
        const QStringList three = q(ThreeInARowList()).split(' ');
        const QStringList two = q(TwoInARowList()).split(' ');
        QCOMPARE(three.size(), 60);
        QCOMPARE(two.size(), 420);
        QCOMPARE(three.mid(0, 4), QStringList({"012", "019", "021", "089"}));
        QCOMPARE(three.last(), QString("987"));
        QCOMPARE(two.mid(0, 5), QStringList({"001", "009", "010", "011", "013"}));
        QCOMPARE(two.mid(two.size() - 3), QStringList({"989", "990", "998"}));
    }

    void boxEdits_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("expected");
        QTest::newRow("group added") << q(AddBankerGroup(" 123 ", "56789")) << "123 56789";
        // 56789 already occurs in the box, so the text is returned untouched, trailing blank
        // included.
        QTest::newRow("group already there") << q(AddBankerGroup("0156789 ", "56789")) << "0156789 ";
        QTest::newRow("group into empty box") << q(AddBankerGroup("", "0369")) << "0369";
        // The digits of each row are sorted, so 21 and 43 give 12*34.
        QTest::newRow("junk compound") << q(AddJunkCompound("", "21", "43").value()) << "12*34";
        QTest::newRow("junk compound once") << q(AddJunkCompound("12*34 ", "12", "34").value()) << "12*34";
        QTest::newRow("junk compound, empty row")
            << q(AddJunkCompound("", "", "3").error().message) << "所选择的断组数据不完整。";
        QTest::newRow("combination") << q(AddCombo("37", "1", "2").value()) << "37 12";
        QTest::newRow("combination, empty row")
            << q(AddCombo("", "1", "").error().message) << "所选择的数据不完整。";
        // The digits of each part are sorted: 210 becomes 012 and 98 becomes 89.
        QTest::newRow("broken group") << q(AddBrokenGroup("", {"210", "3", "98"}).value()) << "012*3*89";
        QTest::newRow("broken group once") << q(AddBrokenGroup("0*1*2", {"0", "1", "2"}).value()) << "0*1*2";
        QTest::newRow("broken group, empty row")
            << q(AddBrokenGroup("", {"0", "", "2"}).error().message) << "所选择的断组数据不完整。";
    }
    void boxEdits()
    {
        QFETCH(QString, result);
        QFETCH(QString, expected);
        QCOMPARE(result, expected);
    }

    void recentGridRow()
    {
        const auto row = RecentGridRow("161201001", "80317", PositionSet::parse("45").value());
        // For draw 80317 and positions 45 the number is 17: sum 8, span 6, then the size, parity
        // and edge patterns of 1 and 7.
        QCOMPARE(q(row[2] + "|" + row[3] + "|" + row[4] + "|" + row[5] + "|" + row[6] + "|" + row[7] + "|" +
                   row[8]),
                 QString("17|8|6|11|小大|奇奇|边边"));
        // An empty position set gives the same two-digit number as positions 45.
        QCOMPARE(q(RecentGridRow("p", "80317", PositionSet())[2]), QString("17"));
        QCOMPARE(q(RecentGridRow("p", "80317", PositionSet::parse("345").value())[2]), QString("317"));
        const auto missing = RecentGridRow("161201002", "——", PositionSet::parse("45").value());
        QCOMPARE(q(missing[2]), QString());
        // A missing draw leaves the number empty and puts a full-width blank in the next cell.
        QCOMPARE(q(missing[3]), QString("　"));
    }

    void patternToggles()
    {
        // Three places of two classes give 2^3 = 8 patterns, and the second of them is 大大小.
        const auto size = PatternsOf(PatternKind::Size, 3);
        QCOMPARE(size.size(), std::size_t{8});
        QCOMPARE(q(size[1]), QString("大大小"));
        QCOMPARE(q(PatternToggleName(PatternKind::Size, "大小")), QString("daxiao"));
        QCOMPARE(q(PatternToggleName(PatternKind::Parity, "奇偶奇")), QString("jijoji"));
        QCOMPARE(q(PatternToggleName(PatternKind::Road, "012")), QString("l012"));
        // Width-2 road patterns count up in base 3: 00, 01, 02, 10.
        QCOMPARE(q(PatternsOf(PatternKind::Road, 2)[3]), QString("10"));
        // 边中 is two places long, so it is not an edge pattern of width 3.
        QVERIFY(!IsPattern(PatternKind::Edge, "边中", 3));
    }
};

QTEST_APPLESS_MAIN(TestMakers)
#include "TestMakers.moc"
