/*
 * Exercises the plan conversion functions: ConvertPlanToBets turns a play name and its number text
 * into one string of bets, PlanBetsAtMost counts those bets before anything is built, and
 * ExtractWaitingNumbers cuts the number text out of a plan pane. One table holds a case per kind;
 * it drives the kinds test and is checked against KnownPlanKinds, so a new kind needs a new row
 * there. Most slots are QTest data-driven pairs, a _data function that fills rows and a slot of
 * the same name that fetches them. The memory tests run the conversion or the extraction inside
 * PeakGrowthMb and require the reported growth to stay under 20 MB.
 */
#include "EndlessInput.h"
#include "TestSupport.h"
#include "plans/PlanConversion.h"

#include <QStringList>
#include <optional>
#include <vector>

using namespace qinglan;

namespace {

// One plan of each kind: how many bets its number text stands for, the first and the last of
// them, and one number the kind must not give.
struct KindCase
{
    // Full play name; its first underscore field is read as the class and its third as the kind,
    // by PlayWidth, kinds and everyKnownKindHasACase.
    const char* playName;
    const char* numberText;
    // Number of bets the conversion must give, compared with the blank-split list size.
    int count;
    const char* first;
    const char* last;
    // A bet of the right width that the kind must leave out.
    const char* absent;
};

// Function-local static, built on the first call and shared by kinds_data and
// everyKnownKindHasACase, so both see the same rows.
const std::vector<KindCase>& KindCases()
{
    static const std::vector<KindCase> cases = {
        {"二星_后二_2胆码_3期_1", "38", 36, "03", "98", "12"},
        {"二星_后二_3胆码_3期_1", "147", 51, "01", "97", "00"},
        {"二星_后二_4胆码_3期_1", "0259", 64, "00", "99", "33"},
        {"二星_后二_5胆码_3期_1", "13579", 75, "01", "99", "00"},
        {"二星_后二_杀1码_3期_1", "3", 81, "00", "99", "03"},
        {"二星_后二_杀2码_3期_1", "05", 64, "11", "99", "50"},
        {"二星_后二_杀3码_3期_1", "123", 49, "00", "99", "31"},
        {"二星_后二_杀4码_3期_1", "6789", 36, "00", "55", "96"},
        {"二星_后二_杀合尾_3期_1", "09", 80, "01", "99", "45"},
        {"二星_后二_杀跨度_3期_1", "0", 90, "01", "98", "55"},
        {"二星_后二_单式6x6_3期_1", "012345*543210", 36, "05", "50", "06"},
        {"二星_后二_单式7x7_3期_1", "9876543*0123456", 49, "90", "36", "37"},
        {"二星_后二_单式8x8_3期_1", "01234567*01234567", 64, "00", "77", "08"},
        {"二星_后二_单式9x9_3期_1", "123456789*987654321", 81, "19", "91", "00"},
        {"二星_后二_复式6码_3期_1", "012345", 36, "00", "55", "06"},
        {"二星_后二_复式7码_3期_1", "9876543", 49, "99", "33", "12"},
        {"二星_后二_复式8码_3期_1", "02468135", 64, "00", "55", "79"},
        {"二星_后二_复式9码_3期_1", "123456789", 81, "11", "99", "10"},
        {"二星_后二_杀012路_3期_1", "01,12", 79, "00", "99", "04"},
        {"二星_后二_杀边中_3期_1", "01789*23456", 75, "00", "99", "72"},
        {"二星_后二_杀大小_3期_1", "56789*01234", 75, "00", "99", "94"},
        {"二星_后二_杀奇偶_3期_1", "13579*13579", 75, "00", "98", "55"},
        {"三星_后三_单式7x7x7_3期_1", "0123456*0123456*0123456", 343, "000", "666", "007"},
        {"三星_后三_单式8x8x8_3期_1", "98765432*01234567*13572468", 512, "901", "278", "999"},
        {"三星_后三_单式9x9x9_3期_1", "123456789*123456789*123456789", 729, "111", "999", "100"},
        {"三星_后三_复式7码_3期_1", "0123456", 343, "000", "666", "007"},
        {"三星_后三_复式8码_3期_1", "76543210", 512, "777", "000", "089"},
        {"三星_后三_复式9码_3期_1", "987654321", 729, "999", "111", "099"},
        {"三星_后三_杀1码_3期_1", "5", 729, "000", "999", "505"},
        {"三星_后三_杀2码_3期_1", "09", 512, "111", "888", "190"},
        {"三星_后三_杀3码_3期_1", "147", 343, "000", "999", "712"},
        {"三星_后三_1胆码_3期_1", "8", 271, "008", "998", "000"},
        {"三星_后三_2胆码_3期_1", "36", 488, "003", "996", "111"},
        {"三星_后三_3胆码_3期_1", "258", 657, "002", "998", "147"},
        {"三星_后三_4胆码_3期_1", "0369", 784, "000", "999", "124"},
        {"三星_后三_杀合尾_3期_1", "13", 800, "000", "999", "481"},
        {"三星_后三_杀跨度_3期_1", "9", 946, "000", "999", "090"},
        {"三星_后三_杀二码组合_3期_1", "12,34,56", 838, "000", "999", "615"},
        {"三星_后三_杀断组_3期_1", "01*23*45", 952, "000", "999", "402"},
        {"三星_后三_杀012路_3期_1", "012,201", 928, "000", "999", "345"},
        {"三星_后三_杀边中_3期_1", "01789*23456*01789", 875, "000", "999", "027"},
        {"三星_后三_杀大小_3期_1", "56789*56789*01234", 875, "000", "999", "550"},
        {"三星_后三_杀奇偶_3期_1", "02468*13579*02468", 875, "000", "999", "012"},
        {"四星_后四_单式8x8x8x8_3期_1", "01234567*01234567*01234567*01234567", 4096, "0000", "7777", "0008"},
        {"四星_后四_单式9x9x9x9_3期_1", "987654321*123456789*987654321*123456789", 6561, "9191", "1919",
         "0000"},
        {"四星_后四_复式8码_3期_1", "01234567", 4096, "0000", "7777", "0009"},
        {"四星_后四_复式9码_3期_1", "123456789", 6561, "1111", "9999", "1230"},
        {"四星_后四_杀边中_3期_1", "01789*01789*01789*01789,23456*23456*23456*23456", 8750, "0002", "9996",
         "0179"},
        {"四星_后四_杀大小_3期_1", "56789*56789*56789*56789,01234*01234*01234*01234", 8750, "0005", "9994",
         "5678"},
        {"四星_后四_杀奇偶_3期_1", "13579*02468*13579*02468,02468*13579*02468*13579", 8750, "0000", "9999",
         "1030"},
        {"四星_后四_杀二码组合_3期_1", "12,34", 8076, "0000", "9999", "3400"},
        {"四星_后四_杀合尾_3期_1", "0", 9000, "0001", "9999", "5500"},
        {"四星_后四_杀跨度_3期_1", "5", 8490, "0000", "9999", "0005"},
        {"五星_五星_五星1胆_3期_1", "7", 40951, "00007", "99997", "12345"},
        {"五星_五星_五星2胆_3期_1", "19", 67232, "00001", "99999", "55555"},
        {"五星_五星_五星3胆_3期_1", "246", 83193, "00002", "99996", "00000"},
        {"五星_五星_五星4胆_3期_1", "1357", 92224, "00001", "99997", "24680"},
        {"五星_五星_杀二码组合_3期_1", "05", 85330, "00000", "99999", "01235"},
        {"五星_五星_杀合尾_3期_1", "27", 80000, "00000", "99999", "00007"},
        {"五星_五星_杀跨度_3期_1", "9", 85330, "00000", "99999", "09000"},
    };
    return cases;
}

// Bet width from the class field; any class other than 二星, 三星 or 四星 counts as 5, including unknown
// ones.
int PlayWidth(const QString& playName)
{
    const QString playClass = playName.section('_', 0, 0);
    return playClass == "二星" ? 2 : playClass == "三星" ? 3 : playClass == "四星" ? 4 : 5;
}

// Both a failed conversion and an empty text give an empty list; the empty check matters because
// splitting an empty QString gives one empty element, which would count as one bet.
QStringList Bets(const Result<std::string>& converted)
{
    if (!converted.ok())
        return {};
    const QString text = q(converted.value());
    return text.isEmpty() ? QStringList() : text.split(' ');
}

} // namespace

class TestPlanConversion : public QObject
{
    Q_OBJECT

private slots:
    // The count before the conversion is the conversion's for a grid or a multiple (whatever its
    // characters), every number of the width for a filtering kind, one over the limit beyond it.
    void betsCountedBeforeConverting_data()
    {
        QTest::addColumn<QString>("play");
        QTest::addColumn<QString>("numbers");
        // Value PlanBetsAtMost must return.
        QTest::addColumn<qint64>("atMost");
        QTest::addColumn<bool>("exact"); // the conversion gives that many
        QString digits;
        // 100 digits cycling 0 to 9; a three-star multiple counts length cubed, so 100 gives 100^3
        // = 1000000, the limit, and is also converted.
        for (int i = 0; i < 100; ++i)
            digits += QChar('0' + i % 10);
        QTest::newRow("multiple of 100") << "三星_后三_复式9码_3期_1" << digits << qint64(1000000) << true;
        // 101 characters are over the limit; PlanBetsAtMost reports limit plus one rather than
        // 101^3 = 1030301, and the conversion is not checked.
        QTest::newRow("multiple of 101") << "三星_后三_复式9码_3期_1" << digits + "1" << qint64(1000001) << false;
        // 85^3 = 614125, so each CJK character counts as one place value, not as its three UTF-8
        // bytes.
        QTest::newRow("85 CJK characters") << "三星_后三_复式9码_3期_1" << QString(85, QChar(0x4E2D)) << qint64(614125)
                                           << true;
        // A grid counts the product of group sizes: "123*45" gives 3 * 2 = 6.
        QTest::newRow("grid") << "二星_后二_单式6x6_1期_1" << "123*45" << qint64(6) << true;
        // A filtering kind reports every three-digit number, 1000, while the conversion keeps
        // fewer, so the count is only an upper bound here.
        QTest::newRow("filter") << "三星_后三_杀1码_3期_1" << "3" << qint64(1000) << false;
        // An unknown kind counts 0 and converts to an empty list, so the exact check holds with
        // zero.
        QTest::newRow("unknown kind") << "三星_后三_不知道_3期_1" << "3" << qint64(0) << true;
    }
    void betsCountedBeforeConverting()
    {
        QFETCH(QString, play);
        QFETCH(QString, numbers);
        QFETCH(qint64, atMost);
        QFETCH(bool, exact);
        QCOMPARE(PlanBetsAtMost(s(play), s(numbers)), atMost);
        const auto converted = ConvertPlanToBets(s(play), s(numbers));
        // Rows whose count is only an upper bound stop here, after the conversion has still run
        // once.
        if (!exact)
            return;
        QVERIFY(converted.ok());
        // BetListCount over the converted string must agree with the count of blank-separated
        // pieces.
        QCOMPARE(BetListCount(converted.value()), atMost);
        QCOMPARE(qint64(Bets(converted).size()), atMost);
    }

    void everyKnownKindHasACase()
    {
        // For each known kind, a case matches when its first and third underscore fields equal the
        // class and kind; the second field is not compared.
        for (const auto& known : KnownPlanKinds()) {
            bool found = false;
            for (const auto& kindCase : KindCases()) {
                const QStringList fields = QString(kindCase.playName).split('_');
                // The || keeps found true once a match is seen, so later cases cannot clear it.
                found = found || (fields[0] == q(known.playClass) && fields[2] == q(known.kind));
            }
            QVERIFY2(found, qPrintable(q(known.playClass) + " " + q(known.kind) + " has no case"));
        }
    }

    void kinds_data()
    {
        QTest::addColumn<QString>("playName");
        QTest::addColumn<QString>("numberText");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("absent");
        for (const auto& c : KindCases()) {
            // Each row is named by its play name, so a failure names the kind.
            QTest::newRow(c.playName) << QString(c.playName) << QString(c.numberText) << c.count
                                      << QString(c.first) << QString(c.last) << QString(c.absent);
        }
    }

    void kinds()
    {
        QFETCH(QString, playName);
        QFETCH(QString, numberText);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, absent);

        const auto converted = ConvertPlanToBets(s(playName), s(numberText));
        // The ternary reads error() only when the conversion failed, and the message shows why.
        QVERIFY2(converted.ok(), converted.ok() ? "" : converted.error().message.c_str());
        const QStringList bets = Bets(converted);
        QCOMPARE(bets.size(), count);
        // Reached only when the size matched, since a failing QCOMPARE returns from the slot;
        // first() and last() are then never called on an empty list for a nonzero count.
        QCOMPARE(bets.first(), first);
        QCOMPARE(bets.last(), last);
        QVERIFY(!bets.contains(absent));

        // Single blanks between bets of the play's width, leading zeros kept; kinds that keep
        // candidates list them in ascending order, kinds that produce bets follow the number text.
        const int width = PlayWidth(playName);
        const QString kind = playName.section('_', 2, 2);
        // 单式 and 复式 kinds build bets from the text, so their order follows it (the 复式7码 case
        // "9876543" starts at "99" and ends at "33"); every other kind keeps candidates in
        // ascending order.
        const bool produced = kind.startsWith("单式") || kind.startsWith("复式");
        for (qsizetype i = 0; i < bets.size(); ++i) {
            const QString& bet = bets[i];
            // Every bet has exactly the play's width and only ASCII digits, so leading zeros such
            // as "03" must be kept.
            QVERIFY2(bet.size() == width &&
                         bet.toStdString().find_first_not_of("0123456789") == std::string::npos,
                     qPrintable("bad bet '" + bet + "'"));
            // Strict ordering also proves there are no duplicates; equal-width digit strings
            // compare like their numbers.
            if (!produced && i > 0)
                QVERIFY2(bets[i - 1] < bet, qPrintable(bets[i - 1] + " before " + bet));
        }
    }

    void producedOrder_data()
    {
        QTest::addColumn<QString>("playName");
        QTest::addColumn<QString>("numberText");
        QTest::addColumn<QString>("bets");
        // The first group varies slowest: 2 with 4 and 3, then 1 with 4 and 3, giving "24 23 14
        // 13".
        QTest::newRow("grid follows the number text, first group outermost") << "二星_后二_单式6x6_3期_1"
                                                                             << "21*43"
                                                                             << "24 23 14 13";
        // Every place takes the characters in text order: "10" over three places gives 111 first
        // and 000 last, 2^3 = 8 bets.
        QTest::newRow("multiple repeats every character") << "三星_后三_复式7码_3期_1"
                                                          << "10"
                                                          << "111 110 101 100 011 010 001 000";
        // Four groups of sizes 1, 1, 2 and 1 give 1 * 1 * 2 * 1 = 2 bets.
        QTest::newRow("four-star grid") << "四星_后四_单式8x8x8x8_3期_1"
                                        << "1*2*34*5"
                                        << "1235 1245";
        // Only the first two groups are read for a two-star grid; the third, "3", plays no part.
        QTest::newRow("groups beyond the kind's are ignored") << "二星_后二_单式6x6_3期_1"
                                                              << "1*2*3"
                                                              << "12";
        // A grid with an empty group has a product of zero and converts to an empty string, not an
        // error.
        QTest::newRow("an empty group gives no bets") << "二星_后二_单式6x6_3期_1"
                                                      << "12*"
                                                      << "";
        // Places are taken per character, so "中" stays whole and the 2^2 = 4 bets mix it with "1".
        QTest::newRow("a character is never split into bytes") << "二星_后二_复式6码_3期_1"
                                                               << "1中"
                                                               << "11 1中 中1 中中";
    }

    void producedOrder()
    {
        QFETCH(QString, playName);
        QFETCH(QString, numberText);
        QFETCH(QString, bets);
        const auto converted = ConvertPlanToBets(s(playName), s(numberText));
        QVERIFY(converted.ok());
        QCOMPARE(q(converted.value()), bets);
    }

    void keptAndDropped_data()
    {
        QTest::addColumn<QString>("playName");
        QTest::addColumn<QString>("numberText");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("dropped");
        // An empty kill text removes nothing: all 100 two-digit numbers remain.
        QTest::newRow("二星 杀1码 empty text keeps all")
            << "二星_后二_杀1码_3期_1"
            << "" << 100 << QStringList{"00", "99"} << QStringList{};
        // A play name of just class, placement and kind converts like the full five-field name.
        QTest::newRow("three play-name fields are enough")
            << "二星_后二_杀1码"
            << "3" << 81 << QStringList{"00", "99"} << QStringList{"03", "30"};
        QTest::newRow("二星 复式6码")
            << "二星_后二_复式6码_3期_1"
            << "012345" << 36 << QStringList{"00", "11", "55"} << QStringList{"06", "66"};
        // The text "10" is taken as one span value, not as spans 1 and 0; no two-digit number has
        // span 10, so all 100 stay.
        QTest::newRow("二星 杀跨度 compares the text as a whole")
            << "二星_后二_杀跨度_3期_1"
            << "10" << 100 << QStringList{"01", "10"} << QStringList{};
        // A number is dropped when it holds one digit from each group in any order: 2 * 2 * 2
        // choices times 3! orders = 48, and 1000 - 48 = 952.
        QTest::newRow("三星 杀断组 ignores where a digit stands")
            << "三星_后三_杀断组_3期_1"
            << "01*23*45" << 952 << QStringList{"000", "026"} << QStringList{"024", "135", "402"};
        QTest::newRow("三星 杀二码组合 empty text kills nothing")
            << "三星_后三_杀二码组合_3期_1"
            << "" << 1000 << QStringList{"123"} << QStringList{};
        // A number is dropped when it holds both digits of any pair, wherever they stand: "0012"
        // and "3400" go, "1300" stays.
        QTest::newRow("四星 杀二码组合")
            << "四星_后四_杀二码组合_3期_1"
            << "12,34" << 8076 << QStringList{"1300"} << QStringList{"1234", "0012", "3400"};
        // Span is taken over all four places, zeros included, so "0005" and "5000" have span 5 and
        // go, while "1115" has span 4 and stays.
        QTest::newRow("四星 杀跨度 counts leading zeros")
            << "四星_后四_杀跨度_3期_1"
            << "5" << 8490 << QStringList{"1115"} << QStringList{"0005", "5000"};
        QTest::newRow("五星 杀二码组合")
            << "五星_五星_杀二码组合_3期_1"
            << "05" << 85330 << QStringList{"11235"} << QStringList{"01235", "50000"};
        // With two digits the text must appear as a substring: "10700" holds "07" and stays,
        // "70000" and "01017" do not.
        QTest::newRow("五星1胆 with two digits is a substring")
            << "五星_五星_五星1胆_3期_1"
            << "07" << 3970 << QStringList{"00007", "10700", "00070"} << QStringList{"70000", "01017"};
        // Only "1" and "9" of "1239" are read, giving the same 67232 as the "19" case, so "22222"
        // goes.
        QTest::newRow("五星2胆 reads the first and the last character")
            << "五星_五星_五星2胆_3期_1"
            << "1239" << 67232 << QStringList{"11111", "99999"} << QStringList{"22222", "33333"};
        // "1", "2" and "9" are read, giving the same 83193 as a three-digit case; "22222" stays
        // and "33333" goes.
        QTest::newRow("五星3胆 reads two first and the last character")
            << "五星_五星_五星3胆_3期_1"
            << "1239" << 83193 << QStringList{"22222", "99999"} << QStringList{"33333"};
        // Only the first four characters count, so "5" is ignored and "55555" is dropped.
        QTest::newRow("五星4胆 reads four characters")
            << "五星_五星_五星4胆_3期_1"
            << "12345" << 92224 << QStringList{"44444"} << QStringList{"55555"};
    }

    void keptAndDropped()
    {
        QFETCH(QString, playName);
        QFETCH(QString, numberText);
        QFETCH(int, count);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, dropped);
        // A failed conversion yields an empty list here, which then fails the count check.
        const QStringList bets = Bets(ConvertPlanToBets(s(playName), s(numberText)));
        QCOMPARE(bets.size(), count);
        for (const auto& bet : kept)
            QVERIFY2(bets.contains(bet), qPrintable(bet + " missing"));
        for (const auto& bet : dropped)
            QVERIFY2(!bets.contains(bet), qPrintable(bet + " not dropped"));
    }

    // An unknown class, a kind of another class or an empty kind converts successfully to an empty
    // string instead of failing.
    void unknownClassOrKindGivesEmptyList_data()
    {
        QTest::addColumn<QString>("playName");
        QTest::newRow("unknown class") << "六星_后二_杀1码_3期_1";
        QTest::newRow("unknown class, one field") << "六星";
        QTest::newRow("empty play name") << "";
        // 杀1码 has no four-star case in the table, so under 四星 it is treated as unknown.
        QTest::newRow("kind of another class") << "四星_后四_杀1码_3期_1";
        QTest::newRow("five-star kind under two-star") << "二星_后二_五星1胆_3期_1";
        QTest::newRow("empty kind") << "二星_后二__3期_1";
    }

    void unknownClassOrKindGivesEmptyList()
    {
        QFETCH(QString, playName);
        const auto converted = ConvertPlanToBets(s(playName), "3");
        QVERIFY(converted.ok());
        QCOMPARE(q(converted.value()), QString());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("playName");
        QTest::addColumn<QString>("numberText");
        QTest::addColumn<QString>("mentions");
        // A known class with fewer than three fields fails, and the message quotes the play name.
        QTest::newRow("known class, two fields") << "二星_杀1码"
                                                 << "3"
                                                 << "二星_杀1码";
        QTest::newRow("known class, one field") << "五星"
                                                << "3"
                                                << "五星";
        // Grids and the 杀 kinds with per-place groups name “*” when the text has fewer groups than
        // the class has places.
        QTest::newRow("two-star grid, one group") << "二星_后二_单式6x6_3期_1"
                                                  << "012345"
                                                  << "“*”";
        QTest::newRow("two-star grid, empty text") << "二星_后二_单式9x9_3期_1"
                                                   << ""
                                                   << "“*”";
        QTest::newRow("three-star grid, two groups") << "三星_后三_单式7x7x7_3期_1"
                                                     << "0123456*0123456"
                                                     << "“*”";
        QTest::newRow("four-star grid, three groups") << "四星_后四_单式9x9x9x9_3期_1"
                                                      << "1*2*3"
                                                      << "“*”";
        QTest::newRow("two-star class grid") << "二星_后二_杀边中_3期_1"
                                             << "01789"
                                             << "“*”";
        QTest::newRow("three-star class grid") << "三星_后三_杀奇偶_3期_1"
                                               << "13579*02468"
                                               << "“*”";
        QTest::newRow("杀断组, two groups") << "三星_后三_杀断组_3期_1"
                                            << "01*23"
                                            << "“*”";
        // Four-star 杀大小, 杀边中 and 杀奇偶 need two comma-separated patterns, and each needs four
        // groups.
        QTest::newRow("four-star class, one pattern") << "四星_后四_杀大小_3期_1"
                                                      << "56789*56789*56789*56789"
                                                      << "“,”";
        QTest::newRow("four-star class, short second pattern") << "四星_后四_杀大小_3期_1"
                                                               << "56789*56789*56789*56789,01234*01234*01234"
                                                               << "“*”";
        QTest::newRow("four-star pairs, one part") << "四星_后四_杀二码组合_3期_1"
                                                   << "12"
                                                   << "“,”";
        // Each pair must be exactly two characters; the message quotes the faulty part.
        QTest::newRow("four-star pairs, one-character part") << "四星_后四_杀二码组合_3期_1"
                                                             << "12,3"
                                                             << "“3”";
        // An empty part is named by its position, counted from 1.
        QTest::newRow("three-star pairs, empty part") << "三星_后三_杀二码组合_3期_1"
                                                      << "12,,34"
                                                      << "第 2 部分";
        QTest::newRow("five-star pair, one character") << "五星_五星_杀二码组合_3期_1"
                                                       << "5"
                                                       << "“5”";
        QTest::newRow("五星2胆, empty text") << "五星_五星_五星2胆_3期_1"
                                             << ""
                                             << "五星2胆";
        QTest::newRow("五星3胆, one character") << "五星_五星_五星3胆_3期_1"
                                                << "1"
                                                << "五星3胆";
        QTest::newRow("五星4胆, three characters") << "五星_五星_五星4胆_3期_1"
                                                   << "123"
                                                   << "五星4胆";
        // 40 characters over four places give 40^4 = 2560000 bets, beyond the 1000000 named in the
        // message.
        QTest::newRow("multiple beyond any plan")
            << "四星_后四_复式9码_3期_1" << QString(40, '1') << "1000000";
    }

    void failures()
    {
        QFETCH(QString, playName);
        QFETCH(QString, numberText);
        QFETCH(QString, mentions);
        const auto converted = ConvertPlanToBets(s(playName), s(numberText));
        QVERIFY(!converted.ok());
        QVERIFY2(q(converted.error().message).contains(mentions), converted.error().message.c_str());
    }

    // Number texts of megabytes, under the plan page's 8 MB cap: the bets are counted before any
    // is built, so the refusal comes with next to no memory (a text copied once per place took
    // 700 MB for 8 MB), and a grid reads only the groups it needs.
    void hugeNumberTextsAreRefusedBeforeBuilding_data()
    {
        // 8 * 1024 * 1024 = 8388608 bytes.
        const std::size_t eightMb = 8 * 1024 * 1024;
        QTest::addColumn<std::string>("playName");
        QTest::addColumn<std::string>("numberText");
        QTest::addColumn<QString>("outcome");
        const QString refused = QStringLiteral("号码文本会产生超过 1000000 注，无法转换");
        QTest::newRow("four-star multiple, 8 MB of digits") << std::string("四星_后四_复式9码_3期_1") << std::string(eightMb, '3') << refused;
        QTest::newRow("two-star multiple, 8 MB of digits") << std::string("二星_后二_复式6码_3期_1") << std::string(eightMb, '3') << refused;
        std::string cjk;
        // "三" is three UTF-8 bytes, so the loop stops at the first length of at least 8 MB, about
        // 2.8 million characters.
        while (cjk.size() < eightMb)
            cjk += "三";
        QTest::newRow("three-star multiple, 8 MB of CJK") << std::string("三星_后三_复式7码_3期_1") << cjk << refused;
        // Three groups of 2796202 sevens; their product is far over the limit.
        const std::string third(eightMb / 3, '7');
        QTest::newRow("three-star grid, three groups of 2.7 MB")
            << std::string("三星_后三_单式7x7x7_3期_1") << third + "*" + third + "*" + third << refused;
        std::string stars;
        // 4194304 groups of "1"; only the first four are read, so the conversion succeeds with the
        // single bet "1111".
        for (std::size_t i = 0; i < eightMb / 2; ++i)
            stars += "1*";
        QTest::newRow("four-star grid, 4 million groups")
            << std::string("四星_后四_单式9x9x9x9_3期_1") << stars << QStringLiteral("1111");
    }

    void hugeNumberTextsAreRefusedBeforeBuilding()
    {
        QFETCH(std::string, playName);
        QFETCH(std::string, numberText);
        QFETCH(QString, outcome);
        std::optional<Result<std::string>> converted;
        const long growth = PeakGrowthMb([&] { converted = ConvertPlanToBets(playName, numberText); });
        qInfo("converting %zu bytes of number text added %ld MB", numberText.size(), growth);
        // Compares the bets on success or the message on failure, so one column covers both
        // outcomes.
        QCOMPARE(converted->ok() ? q(converted->value()) : q(converted->error().message), outcome);
        QVERIFY2(growth < 20, qPrintable(QStringLiteral("%1 MB").arg(growth)));
    }

    // The limit itself is accepted, one character more is not; both counted before building.
    void multipleAtTheLimit()
    {
        // 1000 digits cycling 0 to 9 for a two-star multiple give 1000^2 = 1000000 bets, exactly
        // the limit.
        std::string thousand;
        for (int i = 0; i < 1000; ++i)
            thousand += static_cast<char>('0' + i % 10);
        const auto accepted = ConvertPlanToBets("二星_后二_复式6码_3期_1", thousand);
        QVERIFY(accepted.ok());
        // 1000000 bets of two characters with a blank between each pair: 3 * 1000000 - 1 bytes.
        QCOMPARE(accepted->size(), std::size_t(1000000 * 3 - 1));
        QCOMPARE(q(accepted->substr(0, 9)), QString("00 01 02 "));
        // The last outer character is 9 and the last inner ones are 7, 8, 9, so the list ends "97
        // 98 99".
        QCOMPARE(q(accepted->substr(accepted->size() - 8)), QString("97 98 99"));
        // One digit more gives 1001^2 = 1002001 bets and is refused.
        const auto refused = ConvertPlanToBets("二星_后二_复式6码_3期_1", thousand + "0");
        QVERIFY(!refused.ok());
        QVERIFY(q(refused.error().message).contains("1000000"));
    }

    void extraction_data()
    {
        QTest::addColumn<QString>("paneText");
        QTest::addColumn<QString>("numbers");
        // The first line containing "等待中...(" is used, and within it the last 【; the 048 line with
        // "5" is never read.
        QTest::newRow("last 【 of the first waiting line, LF")
            << "161201-046期 【3】 开:80317 中\n161201-047期 等待中...(1/3)【杀1码】【3】 \n"
               "161201-048期 等待中...(2/3)【杀1码】【5】\n"
            << "3";
        // CR LF endings must not leave a carriage return in the numbers.
        QTest::newRow("first waiting line, CR LF")
            << "161201-047期 等待中...(2/3)【01*23*45】\r\n161201-048期 等待中...(3/3)【67*89*01】\r\n"
            << "01*23*45";
        // The text runs from the last 【 to the first 】 after it, so the extra 】 is left out.
        QTest::newRow("up to the first 】 after it") << "等待中...(1)【a】【12,34】】"
                                                     << "12,34";
        // Empty brackets give an empty string, not a failure.
        QTest::newRow("empty brackets") << "等待中...(1)【】"
                                        << "";
    }

    void extraction()
    {
        QFETCH(QString, paneText);
        QFETCH(QString, numbers);
        const auto extracted = ExtractWaitingNumbers(s(paneText));
        QVERIFY2(extracted.ok(), extracted.ok() ? "" : extracted.error().message.c_str());
        QCOMPARE(q(extracted.value()), numbers);
    }

    // A pane of 8 MB of short lines is read a line at a time, not split up front.
    void extractionFromMillionsOfLines()
    {
        std::string pane;
        // 4194304 empty lines come before the only waiting line, which must still be found.
        for (int i = 0; i < 4 * 1024 * 1024; ++i)
            pane += "\n";
        pane += "161201-047期 等待中...(1/3)【杀1码】【3】\n";
        // Starts as a failure with an empty message and is overwritten inside the measured call.
        Result<std::string> extracted = Error{""};
        const long growth = PeakGrowthMb([&] { extracted = ExtractWaitingNumbers(pane); });
        QVERIFY(extracted.ok());
        QCOMPARE(q(extracted.value()), QString("3"));
        QVERIFY2(growth < 20, qPrintable(QStringLiteral("%1 MB").arg(growth)));
    }

    void extractionFailures_data()
    {
        QTest::addColumn<QString>("paneText");
        QTest::newRow("】 missing") << "161201-047期 等待中...(1/3)【3\r\n161201-048期 【4】\r\n";
        // Only a 】 after the last 【 counts; the one closing "3" does not.
        QTest::newRow("】 only before the last 【") << "等待中...(1/3)【3】【4";
        QTest::newRow("no 【 in the waiting line") << "161201-047期 等待中...(1/3) 3\n";
        // "等待中 【5】" lacks "...(", so this pane counts as having no waiting line.
        QTest::newRow("no waiting line") << "161201-046期 【3】 开:80317 中\r\n等待中 【5】\r\n";
        QTest::newRow("empty pane") << "";
        QTest::newRow("converted bets") << "00 01 02 04";
    }

    void extractionFailures()
    {
        QFETCH(QString, paneText);
        const auto extracted = ExtractWaitingNumbers(s(paneText));
        QVERIFY(!extracted.ok());
        QVERIFY(!extracted.error().message.empty());
        // The message must be exactly kNoWaitingPlanMessage when the pane has no "等待中...(" marker,
        // and something else when it has one.
        const bool waits = paneText.contains("等待中...(");
        QCOMPARE(extracted.error().message == kNoWaitingPlanMessage, !waits);
    }

    void failuresQuoteTheNumberTextShort()
    {
        // A megabyte of number text or play name from a hostile server: the message stays short
        // enough for a box, and still shows how the text begins.
        const std::string huge(1024 * 1024, '7');
        for (const auto& [playName, numbers] : {std::pair<std::string, std::string>{"三星_后三_单式7x7x7_3期_1", huge},
                                                {"四星_后四_杀二码组合_3期_1", huge},
                                                {"三星_" + huge, "1"}}) {
            const auto converted = ConvertPlanToBets(playName, numbers);
            QVERIFY(!converted.ok());
            // The quoted text is cut and marked with "…", so the opening sevens still show.
            QVERIFY(converted.error().message.find("777…") != std::string::npos);
            QVERIFY2(converted.error().message.size() < 400, converted.error().message.substr(0, 400).c_str());
        }
    }
};

QTEST_APPLESS_MAIN(TestPlanConversion)
#include "TestPlanConversion.moc"
