/*
 * Qt Test cases that check the digit-string classification functions: sums, spans, per-character
 * pattern strings, group shapes, pair sums and differences, digit classes, and position sets cut
 * from a five-digit draw. Each `*_data` slot declares columns and adds named rows, and the slot of
 * the same name without the suffix fetches one row at a time and compares every result. Functions
 * that can fail return a result object checked with `ok()`, read with `value()` and explained by
 * `error().message`.
 */
#include "TestSupport.h"
#include "model/Classification.h"
#include "model/DigitClass.h"
#include "model/DrawNumber.h"

using namespace qinglan;

class TestClassification : public QObject
{
    Q_OBJECT

private slots:
    void patterns_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<int>("sum");
        QTest::addColumn<int>("span");
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("edge");
        // The pattern functions emit one character per input character. For "80317": sum
        // 8+0+3+1+7=19, span 8−0=8, and the remainders mod 3 are 2,0,0,1,1, giving "20011".
        QTest::newRow("12345") << "12345" << 15 << 4 << "12012" << "小小小小大" << "边中中中中";
        QTest::newRow("80317") << "80317" << 19 << 8 << "20011" << "大小小小大" << "边边中边边";
        QTest::newRow("single digit has no span") << "7" << 7 << 0 << "1" << "大" << "边";
        QTest::newRow("empty") << "" << 0 << 0 << "" << "" << "";
        QTest::newRow("non-digit counts as 0") << "9x" << 9 << 9 << "00" << "大小" << "边中";
        QTest::newRow("Chinese character is one character") << "中5" << 5 << 5 << "02" << "小大" << "中中";
    }
    // All five functions are applied to the same row input, so one row pins down how each treats
    // empty, single-character, non-digit and multi-byte input.
    void patterns()
    {
        QFETCH(QString, digits);
        QFETCH(int, sum);
        QFETCH(int, span);
        QFETCH(QString, road);
        QFETCH(QString, size);
        QFETCH(QString, edge);
        const std::string text = s(digits);
        QCOMPARE(DigitSum(text), sum);
        QCOMPARE(DigitSpan(text), span);
        QCOMPARE(q(Mod3Pattern(text)), road);
        QCOMPARE(q(BigSmallPattern(text)), size);
        QCOMPARE(q(EdgeMiddlePattern(text)), edge);
    }

    // Unlike the patterns above, `OddEvenPattern` fails on any non-digit, including a space, while
    // empty input succeeds with empty text.
    void oddEven()
    {
        QCOMPARE(q(OddEvenPattern("12345").value()), QString("奇偶奇偶奇"));
        QCOMPARE(q(OddEvenPattern("").value()), QString());
        QVERIFY(!OddEvenPattern("12a").ok());
        QVERIFY(!OddEvenPattern("1 2").ok());
    }

    // For four or five digits the label is 组 followed by the number of distinct orderings, padded
    // to a fixed width. For example, "11122" gives 5!/(3!·2!)=10, written "组 10". When all digits
    // are equal, the label is empty.
    void groupShapes_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("shape");
        QTest::newRow("pair") << "33" << "对子";
        QTest::newRow("two different") << "34" << "";
        QTest::newRow("leopard") << "111" << "豹子";
        QTest::newRow("group three, pair in front") << "112" << "组三";
        QTest::newRow("group three, pair split") << "121" << "组三";
        QTest::newRow("group six") << "123" << "组六";
        QTest::newRow("four: one pair") << "1123" << "组12";
        QTest::newRow("four: two pairs") << "1122" << "组 6";
        QTest::newRow("four: three of a kind") << "1112" << "组 4";
        QTest::newRow("four: all different") << "1234" << "组24";
        QTest::newRow("four of a kind") << "1111" << "";
        QTest::newRow("five: all different") << "12345" << "组120";
        QTest::newRow("five: one pair") << "11234" << "组 60";
        QTest::newRow("five: two pairs") << "11223" << "组 30";
        QTest::newRow("five: two pairs apart") << "21312" << "组 30";
        QTest::newRow("five: three of a kind") << "11123" << "组 20";
        QTest::newRow("five: full house") << "11122" << "组 10";
        QTest::newRow("five: four of a kind") << "11112" << "组  5";
        QTest::newRow("five of a kind") << "11111" << "";
    }
    void groupShapes()
    {
        QFETCH(QString, digits);
        QFETCH(QString, shape);
        const std::string text = s(digits);
        // This dispatch uses the byte length, which equals the digit count only because these rows
        // are ASCII. Any other length falls through to `GroupShape5`.
        const std::string actual = text.size() == 2   ? GroupShape2(text)
                                   : text.size() == 3 ? GroupShape3(text)
                                   : text.size() == 4 ? GroupShape4(text)
                                                      : GroupShape5(text);
        QCOMPARE(q(actual), shape);
    }

    // Each `GroupShape` function returns empty text when the input length does not match.
    void shapeOfWrongLengthIsEmpty()
    {
        QCOMPARE(q(GroupShape3("12")), QString());
        QCOMPARE(q(GroupShape4("12345")), QString());
        QCOMPARE(q(GroupShape5("1234")), QString());
        // Characters, not bytes: three Chinese characters are three characters.
        QCOMPARE(q(GroupShape3("中中中")), QString("豹子"));
    }

    // Each list holds the distinct values over every unordered pair of positions, in ascending
    // numeric order and joined by commas. For "191" the pairs give sums 10, 2, 10 and differences
    // 8, 0, 8, so the results are "2,10" and "0,8". "0911" shows that deduplication compares whole
    // numbers, not text.
    void pairLists_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("sums");
        QTest::addColumn<QString>("differences");
        QTest::newRow("123") << "123" << "3,4,5" << "1,2";
        QTest::newRow("113") << "113" << "2,4" << "0,2";
        QTest::newRow("191") << "191" << "2,10" << "0,8";
        QTest::newRow("0911: 11 is not taken for 1") << "0911" << "1,2,9,10" << "0,1,8,9";
        QTest::newRow("12345") << "12345" << "3,4,5,6,7,8,9" << "1,2,3,4";
        QTest::newRow("99999") << "99999" << "18" << "0";
    }
    void pairLists()
    {
        QFETCH(QString, digits);
        QFETCH(QString, sums);
        QFETCH(QString, differences);
        QCOMPARE(q(PairSums(s(digits)).value()), sums);
        QCOMPARE(q(PairDifferences(s(digits)).value()), differences);
    }

    // Fewer than two digits, or any non-digit, fails with a non-empty message.
    void pairListsNeedTwoDigits()
    {
        QVERIFY(!PairSums("").ok());
        QVERIFY(!PairSums("7").ok());
        QVERIFY(!PairDifferences("7").ok());
        QVERIFY(!PairSums("1a").ok());
        QVERIFY(!PairSums("7").error().message.empty());
    }

    void digitClasses()
    {
        // Each class's digits are exactly the digits its rule accepts, and the quick-select
        // text is a blank followed by those digits.
        for (const auto& info : kDigitClasses) {
            std::string digits;
            for (int d = 0; d <= 9; ++d) {
                if (InDigitClass(info.digitClass, d))
                    digits += static_cast<char>('0' + d);
            }
            QCOMPARE(q(digits), q(info.digits));
            QCOMPARE(q(info.quickSelect), " " + q(info.digits));
        }
        // Road12 holds the digits whose remainder mod 3 is 1 or 2.
        QCOMPARE(q(ClassInfo(DigitClass::Road12).quickSelect), QString(" 124578"));
        QCOMPARE(q(ClassInfo(DigitClass::Edge).name), QString("边"));
    }

    // Group names map to one-based positions, and `subNumber` is what those positions select from
    // "80317".
    void positionSets_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("positions");
        QTest::addColumn<QString>("subNumber");
        QTest::newRow("前二") << "前二" << "12" << "80";
        QTest::newRow("后二") << "后二" << "45" << "17";
        QTest::newRow("前三") << "前三" << "123" << "803";
        QTest::newRow("后三") << "后三" << "345" << "317";
        QTest::newRow("前四") << "前四" << "1234" << "8031";
        QTest::newRow("后四") << "后四" << "2345" << "0317";
        QTest::newRow("五星") << "五星" << "12345" << "80317";
    }
    void positionSets()
    {
        QFETCH(QString, group);
        QFETCH(QString, positions);
        QFETCH(QString, subNumber);
        const auto set = PositionSet::fromGroupName(s(group));
        QVERIFY(set.has_value());
        QCOMPARE(q(set->text()), positions);
        QCOMPARE(q(SubNumber("80317", *set).value()), subNumber);
        // Parsing the position text must yield a set equal to the one built from the group name.
        QCOMPARE(*set, PositionSet::parse(s(positions)).value());
    }

    void positionSetRejectsBadText()
    {
        QVERIFY(!PositionSet::fromGroupName("中三").has_value());
        // These cover, in order, empty text, descending order, a repeated position, out-of-range
        // positions 6 and 0, and a non-digit.
        for (const char* bad : {"", "543", "336", "16", "0", "1a"})
            QVERIFY2(!PositionSet::parse(bad).ok(), bad);
        // A number without the highest requested position, or made of non-digits, cannot be cut.
        QVERIFY(!SubNumber("8031", PositionSet::parse("345").value()).ok());
        QVERIFY(!SubNumber("——", PositionSet::parse("1").value()).ok());
    }
};

// The class declares `Q_OBJECT` inside a .cpp, so its moc output is included here. The tests run
// without an application object.
QTEST_APPLESS_MAIN(TestClassification)
#include "TestClassification.moc"
