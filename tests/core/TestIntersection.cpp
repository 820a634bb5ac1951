/*
 * Checks Intersect, which reads blank-separated numbers from each set and, for each chosen
 * tolerance t, returns the numbers missing from exactly t of the sets, merged in ascending order
 * in every row here. Membership is textual, so an entry 123 holds 12 and 23, and the first number
 * of the first set fixes the width. The messages slots check refusals for too few sets and for a
 * bad width, the label slots check entry counts, and ContainedNumbers gives a flag for every
 * possible number of a width.
 */
#include "TestSupport.h"
#include "makers/Intersection.h"
#include "makers/TextualMembership.h"

using namespace qinglan;

namespace {

// Parses the comma list of tolerances; an empty string gives no tolerances and so an empty result.
std::vector<int> Tolerances(const QString& text)
{
    std::vector<int> values;
    for (const auto& part : text.split(',', Qt::SkipEmptyParts))
        values.push_back(part.toInt());
    return values;
}

} // namespace

class TestIntersection : public QObject
{
    Q_OBJECT

private slots:
    void result_data()
    {
        QTest::addColumn<QStringList>("sets");
        QTest::addColumn<QString>("tolerances");
        QTest::addColumn<QString>("expected");
        // In these sets 12 is in all three, 34 misses one, and 56 and 78 miss two, which gives
        // each row's result below.
        const QStringList three = {"12 34 56", "12 34", "12 78"};
        QTest::newRow("tolerance 0 is the intersection") << three << "0" << "12";
        QTest::newRow("tolerances 0 and 1") << three << "0,1" << "12 34";
        QTest::newRow("tolerance 1 alone") << three << "1" << "34";
        QTest::newRow("tolerance 2") << three << "2" << "56 78";
        QTest::newRow("order of the toggles does not matter") << three << "2,0" << "12 56 78";
        QTest::newRow("no tolerance chosen") << three << "" << "";
        // A number missing from every set never appears in the input, so tolerance 3 with three
        // sets gives nothing.
        QTest::newRow("tolerance equal to the set count adds nothing") << three << "3" << "";
        QTest::newRow("tolerance above the set count") << three << "14" << "";
        // Blank sets are dropped before counting, leaving two sets that both hold 34.
        QTest::newRow("empty sets between are skipped") << QStringList{"", "12 34", "  ", "34 56"} << "0" << "34";
        // The first set's 123 gives width 3, and only 123 is in both sets.
        QTest::newRow("single number sets the width") << QStringList{"123", "123 456"} << "0" << "123";
        QTest::newRow("line breaks count as blanks")
            << QStringList{"123\n456\r\n789", "456\r\n789\n"} << "0" << "456 789";
        QTest::newRow("leading line break") << QStringList{"\n12 34", "34"} << "0" << "34";
        // 12 is found inside 123, so it is in both sets; 45 is not.
        QTest::newRow("membership is textual: 123 holds 12 and 23")
            << QStringList{"12 45", "123"} << "0" << "12";
        QTest::newRow("textual membership reaches every pair") << QStringList{"23", "123"} << "0" << "23";
        QTest::newRow("leading zeros") << QStringList{"0007 0100", "0007 9999"} << "0" << "0007";
        // Repeats inside one set do not change the count, so 12 and 34 each miss one set.
        QTest::newRow("duplicates in a set count once") << QStringList{"12 12 12", "34"} << "1" << "12 34";
        QTest::newRow("commas are text, numbers still found") << QStringList{"34", "12,34"} << "0" << "34";
        // Fifteen sets hold 11 and the sixteenth holds only 22; 11 still misses no set, so only
        // the first fifteen sets are read.
        QTest::newRow("sixteenth set is not read")
            << (QStringList(15, "11") << "22") << "0" << "11";
    }
    void result()
    {
        QFETCH(QStringList, sets);
        QFETCH(QString, tolerances);
        QFETCH(QString, expected);
        IntersectionSettings settings;
        for (const auto& set : sets)
            settings.sets.push_back(s(set));
        settings.tolerances = Tolerances(tolerances);
        const auto result = Intersect(settings);
        QVERIFY2(result.ok(), result.ok() ? "" : result.error().message.c_str());
        QCOMPARE(q(result.value()), expected);
    }

    void messages_data()
    {
        QTest::addColumn<QStringList>("sets");
        QTest::addColumn<QString>("message");
        const QString tooFew = q(kTooFewSetsMessage);
        const QString width = q(kIntersectionWidthMessage);
        QTest::newRow("no set") << QStringList{} << tooFew;
        QTest::newRow("one set") << QStringList{"12 34"} << tooFew;
        QTest::newRow("one set among blanks") << QStringList{" ", "12 34", "\r\n"} << tooFew;
        // Widths of one and five digits are refused, while widths 2 to 4 pass in the result rows.
        QTest::newRow("five-digit first number") << QStringList{"12345 67890", "12"} << width;
        QTest::newRow("one-digit first number") << QStringList{"1 2", "12"} << width;
        // Only the first set's first number sets the width, so a five-digit entry elsewhere is no
        // error.
        QTest::newRow("width of the first set only") << QStringList{"12 34", "12345"} << QString();
    }
    void messages()
    {
        QFETCH(QStringList, sets);
        QFETCH(QString, message);
        IntersectionSettings settings;
        for (const auto& set : sets)
            settings.sets.push_back(s(set));
        // The messages come whatever the tolerances.
        for (const auto& tolerances : {std::vector<int>{}, std::vector<int>{0, 1, 14}}) {
            settings.tolerances = tolerances;
            const auto result = Intersect(settings);
            // An empty expected message means Intersect succeeded.
            QCOMPARE(result.ok() ? QString() : q(result.error().message), message);
        }
    }

    void countLabels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("setLabel");
        // Entries are counted across blanks and line breaks, and an empty or blank text has none.
        QTest::newRow("empty") << "" << "注数：0 注";
        QTest::newRow("blanks only") << "   " << "注数：0 注";
        QTest::newRow("runs of blanks") << "  12   34 56 " << "注数：3 注";
        QTest::newRow("one per line") << "123\r\n456\n789\n" << "注数：3 注";
    }
    void countLabels()
    {
        QFETCH(QString, text);
        QFETCH(QString, setLabel);
        QCOMPARE(q(SetCountLabel(s(text))), setLabel);
        // The result label gives the same count with a different prefix.
        QCOMPARE(q(ResultCountLabel(s(text))), QString(setLabel).replace("注数：", "结果："));
    }

    void containedNumbers()
    {
        // With width 2, the digit runs 123, 4 and 56 give 12, 23 and 56; the comma breaks the run,
        // so 34 is not found, and the lone 4 is too short.
        const auto two = ContainedNumbers("x123,4 中56", 2);
        QCOMPARE(two.size(), std::size_t(100));
        std::vector<int> found;
        for (std::size_t n = 0; n < two.size(); ++n)
            if (two[n])
                found.push_back(static_cast<int>(n));
        QCOMPARE(found, (std::vector<int>{12, 23, 56}));
        // Leading zeros count, so 00000 flags number 0; width 6 gives an empty table.
        QVERIFY(ContainedNumbers("00000", 5)[0]);
        QVERIFY(ContainedNumbers("12", 6).empty());
    }
};

QTEST_APPLESS_MAIN(TestIntersection)
#include "TestIntersection.moc"
