/*
 * Checks the five-digit shape flags and group kinds against hand-worked numbers and against sweeps
 * over the whole 00000–99999 space. Each shape check walks kFiveStarShapes in its own order, so
 * the expected strings list the flagged columns in that table order, joined by single blanks. The
 * group-kind check ties the database kind to GroupShape5's displayed text, and listForms covers
 * the conversion between the stored "][" list form and the comma form shown to users.
 */
#include "TestSupport.h"
#include "model/Classification.h"
#include "model/FiveStarAttributes.h"

using namespace qinglan;

class TestFiveStarAttributes : public QObject
{
    Q_OBJECT

private slots:
    // Run shapes count distinct consecutive digits, so 55667 gives a run of three from 5, 6 and 7.
    // 89012 splits into 89 and 012 because 9 and 0 do not join. 21459 has two runs of two and
    // still flags only 二连.
    void shapes_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("shapes"); // the flagged columns, joined by blanks
        QTest::newRow("rising, five in a row") << "01234" << "上山 五连";
        QTest::newRow("rising with gaps") << "13579" << "上山 不连";
        QTest::newRow("rising, run of two and three") << "12456" << "上山 二三连";
        QTest::newRow("falling") << "97520" << "下山 不连";
        QTest::newRow("falling, five in a row") << "65432" << "下山 五连";
        QTest::newRow("five in a row, shuffled") << "65473" << "五连";
        QTest::newRow("equal digits are not rising") << "11234" << "四连";
        QTest::newRow("all equal: nothing consecutive") << "00000" << "不连";
        QTest::newRow("one run of two") << "21579" << "二连";
        QTest::newRow("two runs of two") << "21459" << "二连";
        QTest::newRow("run of three only") << "12399" << "三连";
        QTest::newRow("run of three and two apart") << "32158" << "三连";
        QTest::newRow("run of four") << "21349" << "四连";
        QTest::newRow("three and two") << "21356" << "二三连";
        QTest::newRow("nine and zero are not consecutive") << "89012" << "二三连";
        QTest::newRow("repeats inside a run") << "55667" << "三连";
    }
    void shapes()
    {
        QFETCH(QString, number);
        QFETCH(QString, shapes);
        QStringList flagged;
        // The expected text follows the table's order, which is why 上山 comes before 五连 for 01234.
        for (const auto& info : kFiveStarShapes) {
            if (HasFiveStarShape(info.shape, s(number)))
                flagged << q(info.column);
        }
        QCOMPARE(flagged.join(' '), shapes);
    }

    // Rising and falling are left out, so the remaining run shapes alone must split the whole
    // space. Any number flagged by none or by two of them fails with its own text as the message.
    void everyNumberHasExactlyOneRunShape()
    {
        char number[6];
        for (int value = 0; value < 100000; ++value) {
            std::snprintf(number, sizeof number, "%05d", value);
            int runShapes = 0;
            for (const auto& info : kFiveStarShapes) {
                // Rising and falling can hold together with a run shape, as 01234 shows, so they
                // are excluded from the count.
                if (info.shape != FiveStarShape::Rising && info.shape != FiveStarShape::Falling)
                    runShapes += HasFiveStarShape(info.shape, number) ? 1 : 0;
            }
            if (runShapes != 1)
                QFAIL(number);
        }
    }

    // A four-character input and an input holding a non-digit must both flag no shape.
    void shapesOfNonNumbersAreOff()
    {
        for (const auto& info : kFiveStarShapes) {
            QVERIFY(!HasFiveStarShape(info.shape, "1234"));
            QVERIFY(!HasFiveStarShape(info.shape, "1234a"));
        }
    }

    void groupKindAgreesWithDisplayedShape()
    {
        // The database kind is the displayed five-digit shape without its padding, and 豹子 where
        // the display shape is empty.
        char number[6];
        // Stepping by 7 samples about 14286 numbers rather than all 100000.
        for (int value = 0; value < 100000; value += 7) {
            std::snprintf(number, sizeof number, "%05d", value);
            std::string shown = GroupShape5(number);
            std::erase(shown, ' ');
            QCOMPARE(q(FiveStarGroupKind(number)), shown.empty() ? QString("豹子") : q(shown));
        }
        QCOMPARE(q(FiveStarGroupKind("11111")), QString("豹子"));
        QCOMPARE(q(FiveStarGroupKind("11112")), QString("组5"));
        // Fewer than five characters gives an empty kind rather than a group.
        QCOMPARE(q(FiveStarGroupKind("1111")), QString());
    }

    void listForms()
    {
        // The stored form joins items with "][", and a single item has no separator to change.
        QCOMPARE(q(ToStoredListForm("3,4,5")), QString("3][4][5"));
        QCOMPARE(q(ToDisplayListForm("3][4][5")), QString("3,4,5"));
        QCOMPARE(q(ToStoredListForm("18")), QString("18"));
    }
};

QTEST_APPLESS_MAIN(TestFiveStarAttributes)
#include "TestFiveStarAttributes.moc"
