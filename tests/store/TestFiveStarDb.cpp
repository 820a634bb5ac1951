/*
 * Checks the five-star table that the build writes to data.db, read both through FiveStarDb and
 * directly through SqliteDb. The tests confirm that the table holds each five-digit number once,
 * in order, and that every stored classification column agrees with the in-memory classifiers.
 * They also confirm that FiveStarFilter kills the expected counts. BuildFiveStarQuery and
 * RepeatPatterns are checked for the exact SQL text and bound values they produce, so filter input
 * reaches SQLite only as parameters. Each test opens its own FiveStarDb, and the one write attempt
 * is expected to throw.
 */
#include "FiveStarDb.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "model/Classification.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

using namespace qinglan;

namespace {

// Every test reads this one build output, so a build that skipped writing it fails initTestCase
// before any other slot runs.
const std::string kBuiltDb = QINGLAN_BUILD_DATA_DIR "/data.db";

// Opens a fresh FiveStarDb for each call and counts the numbers left after the filter, so no state
// carries over between data rows.
std::size_t Count(const FiveStarFilter& filter)
{
    return FiveStarDb(kBuiltDb).numbers(filter).size();
}

} // namespace

class TestFiveStarDb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(QString::fromStdString(kBuiltDb)), "the build writes Data/data.db");
    }

    void everyNumberOnceInAscendingOrder()
    {
        // An empty filter kills nothing, so this is the whole table in the order numbers() returns
        // it.
        const auto numbers = FiveStarDb(kBuiltDb).numbers({});
        QCOMPARE(numbers.size(), std::size_t(100000));
        // Six bytes hold five digits and the terminator. Index 42 must read "00042", which proves
        // there are no gaps, no duplicates and no other order.
        char expected[6];
        for (int value = 0; value < 100000; ++value) {
            std::snprintf(expected, sizeof expected, "%05d", value);
            if (numbers[static_cast<std::size_t>(value)] != expected)
                QFAIL(expected);
        }
    }

    void everyRowMatchesTheClassification()
    {
        SqliteDb db(kBuiltDb, SqliteDb::Mode::ReadOnly);
        auto rows = db.prepare("SELECT * FROM 五星号");
        int checked = 0;
        while (rows.step()) {
            const std::string number = rows.text("号码");
            // The stored list columns must equal the classifier output after ToStoredListForm, so
            // the database and the in-memory code agree on the text form and not just the values.
            const bool ok = rows.text("二码和") == ToStoredListForm(PairSums(number).value()) &&
                            rows.text("二码差") == ToStoredListForm(PairDifferences(number).value()) &&
                            rows.text("组选") == FiveStarGroupKind(number);
            if (!ok)
                QFAIL(number.c_str());
            for (const auto& info : kFiveStarShapes) {
                // A shape column reads "0" when the number lacks the shape; any other text must
                // coincide with HasFiveStarShape being true.
                if ((rows.text(info.column) != "0") != HasFiveStarShape(info.shape, number))
                    QFAIL((number + " " + std::string(info.column)).c_str());
            }
            ++checked;
        }
        // Counting rows proves the loop saw the full table rather than stopping early without a
        // failure.
        QCOMPARE(checked, 100000);
        QVERIFY_THROWS_EXCEPTION(StoreError, db.exec("DELETE FROM 五星号")); // opened read-only
    }

    void filters_data()
    {
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("repeatKill");
        QTest::addColumn<QStringList>("groupKinds");
        QTest::addColumn<QStringList>("pairSums");
        QTest::addColumn<bool>("killRising");
        // Numbers with fewer than k digits of 12345 in place: k = 1 leaves 9^5, k = 2 adds 5 * 9^4.
        QTest::newRow("repeat one") << 59049 << 1 << QStringList() << QStringList() << false;
        // 59049 plus 5 * 9^4 = 32805 numbers with exactly one digit in place gives 91854.
        QTest::newRow("repeat two") << 91854 << 2 << QStringList() << QStringList() << false;
        // Kills numbers with four or more digits of 12345 in place: the draw itself, plus 5
        // positions times 9 other digits, so 99954 remain.
        QTest::newRow("repeat four") << 100000 - 1 - 5 * 9 << 4 << QStringList() << QStringList() << false;
        // Only the ten numbers of one repeated digit are killed.
        QTest::newRow("leopards") << 99990 << 0 << QStringList{"豹子"} << QStringList() << false;
        // Killing all seven group kinds empties the table, which shows every number has one of
        // them.
        QTest::newRow("every kind") << 0 << 0
                                    << QStringList{"豹子", "组5", "组10", "组20", "组30", "组60", "组120"}
                                    << QStringList() << false;
        QTest::newRow("rising: 252 numbers") << 100000 - 252 << 0 << QStringList() << QStringList() << true;
        // "9,8,7" matches no stored list, so a list typed out of the stored order is not reordered
        // and kills nothing.
        QTest::newRow("list out of order kills nothing") << 100000 << 0 << QStringList() << QStringList{"9,8,7"}
                                                         << false;
        // Both strings are bound as values, so they match no row and all 100000 numbers stay.
        QTest::newRow("quotes are values, not SQL") << 100000 << 0 << QStringList{"x') or ('1'='1"}
                                                    << QStringList{"1') or 1=1 --"} << false;
        // Only 99999 has every pair summing to 18.
        QTest::newRow("all pair sums 18") << 99999 << 0 << QStringList() << QStringList{"18"} << false;
    }
    void filters()
    {
        QFETCH(int, expected);
        QFETCH(int, repeatKill);
        QFETCH(QStringList, groupKinds);
        QFETCH(QStringList, pairSums);
        QFETCH(bool, killRising);
        FiveStarFilter filter;
        filter.repeatKill = repeatKill;
        // The draw is fixed for every row; repeat rows with a kill of 0 ignore it.
        filter.latestDraw = "12345";
        for (const auto& kind : groupKinds)
            filter.killedGroupKinds.push_back(s(kind));
        for (const auto& list : pairSums)
            filter.killedPairSums.push_back(s(list));
        if (killRising)
            filter.killedShapes.push_back(FiveStarShape::Rising);
        QCOMPARE(Count(filter), std::size_t(expected));
    }

    void pairListKillAgreesWithMemory()
    {
        FiveStarFilter filter;
        // The empty entry kills nothing, as the in-memory count below ignores it.
        filter.killedPairSums = {"3,4,5,6,7,8,9", ""};
        filter.killedPairDifferences = {"0"};
        const auto numbers = FiveStarDb(kBuiltDb).numbers(filter);
        std::size_t expected = 0;
        char number[6];
        for (int value = 0; value < 100000; ++value) {
            std::snprintf(number, sizeof number, "%05d", value);
            if (PairSums(number).value() != "3,4,5,6,7,8,9" && PairDifferences(number).value() != "0")
                ++expected;
        }
        QCOMPARE(numbers.size(), expected);
        // 12345 has pair sums 3 to 9, so it must be among the killed numbers.
        QVERIFY(std::find(numbers.begin(), numbers.end(), "12345") == numbers.end());
    }

    void conditionTextHoldsOnlyOurPieces()
    {
        FiveStarFilter filter;
        filter.killedShapes = {FiveStarShape::Run2And3, FiveStarShape::Rising};
        filter.killedGroupKinds = {"组5"};
        filter.repeatKill = 1;
        filter.latestDraw = "12345";
        filter.killedPairDifferences = {"1,2", "3"};
        const auto query = BuildFiveStarQuery(filter);
        // The shape conditions come out in a fixed order, with 上山 before 二三连, whatever the order
        // in killedShapes. One group kind becomes a single inequality, the repeat kill becomes
        // five LIKE patterns under one not, and the differences become an in-list.
        QCOMPARE(q(query.sql), QString("select 号码 from 五星号 where (上山=0) and (二三连=0) and (组选 <> ?) and "
                                       "not (号码 like ? or 号码 like ? or 号码 like ? or 号码 like ? or 号码 like ?) "
                                       "and 二码差 not in(?,?)"));
        // Values follow the placeholders in order. The list "1,2" is bound in its stored "1][2"
        // form.
        QCOMPARE(query.values, (std::vector<std::string>{"组5", "1____", "_2___", "__3__", "___4_", "____5", "1][2", "3"}));
    }

    void repeatPatterns()
    {
        // A kill of 2 keeps two digits in place, once for each of the ten position pairs, with "_"
        // elsewhere.
        QCOMPARE(RepeatPatterns("12345", 2),
                 (std::vector<std::string>{"12___", "1_3__", "1__4_", "1___5", "_23__", "_2_4_", "_2__5", "__34_",
                                           "__3_5", "___45"}));
        QCOMPARE(RepeatPatterns("12345", 4).size(), std::size_t(5));
        // A draw that is not five characters gives no patterns, and so does a kill of 5.
        QVERIFY(RepeatPatterns("1234", 1).empty());
        QVERIFY(RepeatPatterns("12345", 5).empty());
    }

    void pairListsOfRecentDraws()
    {
        FiveStarDb db(kBuiltDb);
        // The duplicate draw adds one entry and "——" adds none; lists come back in the stored "]["
        // form.
        QCOMPARE(db.pairSumsOf({"12345", "12345", "——"}), (std::vector<std::string>{"3][4][5][6][7][8][9"}));
        QCOMPARE(db.pairDifferencesOf({"12345"}), (std::vector<std::string>{"1][2][3][4"}));
        QVERIFY(db.pairSumsOf({}).empty());
    }

    void missingOrForeignFileIsAnError()
    {
        QTemporaryDir dir;
        // Construction itself throws, both for a path that does not exist and for a file that is
        // not a database.
        QVERIFY_THROWS_EXCEPTION(StoreError, FiveStarDb(s(dir.filePath("none.db"))));
        QFile foreign(dir.filePath("foreign.db"));
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write("not a database");
        foreign.close();
        QVERIFY_THROWS_EXCEPTION(StoreError, FiveStarDb(s(foreign.fileName())));
    }
};

QTEST_APPLESS_MAIN(TestFiveStarDb)
#include "TestFiveStarDb.moc"
