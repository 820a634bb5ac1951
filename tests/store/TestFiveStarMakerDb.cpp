/*
 * Checks that MakeFiveStar, given the full table from data.db, returns the same result as the
 * two-step path. That path first runs the database query for FiveStarFilterOf(settings), then
 * passes the surviving numbers as typed input to MakeFiveStar with no table. Each data row is a
 * lambda that fills a FiveStarSettings, from no settings to one touching every field, so the
 * query-side and the remaining in-memory filters are tested together.
 */
#include "FiveStarDb.h"
#include "TestPaths.h"
#include "TestSupport.h"

#include <functional>

using namespace qinglan;
using namespace qinglan::makers;

using FiveStarSetup = std::function<void(FiveStarSettings&)>;
// Registering the function type lets each data row carry its settings as a lambda through QFETCH.
Q_DECLARE_METATYPE(FiveStarSetup)

namespace {

const std::string kBuiltDb = QINGLAN_BUILD_DATA_DIR "/data.db";

} // namespace

// The maker filters the rows of data.db in memory; this checks it against the database query
// itself, followed by the in-memory tests.
class TestFiveStarMakerDb : public QObject
{
    Q_OBJECT

private slots:
    void sameAsQueryThenTests_data()
    {
        QTest::addColumn<FiveStarSetup>("setup");
        QTest::newRow("nothing") << FiveStarSetup([](FiveStarSettings&) {});
        QTest::newRow("shapes") << FiveStarSetup([](FiveStarSettings& s) { s.fiveShapes = {"上山", "二连", "二三连"}; });
        QTest::newRow("group kinds") << FiveStarSetup([](FiveStarSettings& s) { s.groupKinds = {"组120", "组5"}; });
        QTest::newRow("repeat 1") << FiveStarSetup([](FiveStarSettings& s) { s.repeat = 1; s.latestDraw = "90210"; });
        QTest::newRow("repeat 3") << FiveStarSetup([](FiveStarSettings& s) { s.repeat = 3; s.latestDraw = "11111"; });
        QTest::newRow("pair lists") << FiveStarSetup([](FiveStarSettings& s) {
            // Several lists in one field, separated by spaces; the double space checks that an
            // empty piece adds no list.
            s.pairSums = "3,4,5,6,7,8,9 2  9,8 0,1,2";
            s.pairDiffs = "1,2,3,4 0";
        });
        // Mixes settings the database query covers with banker, sums, spans, size, road, combos
        // and recent, which only the in-memory tests apply.
        QTest::newRow("everything") << FiveStarSetup([](FiveStarSettings& s) {
            s.fiveShapes = {"不连"};
            s.groupKinds = {"豹子"};
            s.repeat = 2;
            s.latestDraw = "12345";
            s.pairSums = "3,4,5,6,7,8,9";
            s.pairDiffs = "0";
            s.banker.digits = "7";
            s.banker.counts = {0, 1};
            s.sums = {20, 21};
            s.spans = {9};
            s.size = "大大小小大 小小小小小";
            s.roadText = "01201";
            s.combos = "123 456";
            s.recent = "12346 98765 55555";
        });
    }

    void sameAsQueryThenTests()
    {
        QFETCH(FiveStarSetup, setup);
        FiveStarSettings settings;
        setup(settings);
        FiveStarDb db(kBuiltDb);
        const auto table = db.table();
        // The maker must see the full table, so any difference below comes from the filtering and
        // not from missing rows.
        QCOMPARE(table.rows.size(), std::size_t{100000});
        const auto fast = MakeFiveStar(settings, &table);
        QVERIFY(fast.ok());

        std::string base;
        // Numbers are joined with a space after each, which MakeFiveStar reads back as typed
        // input.
        for (const auto& number : db.numbers(FiveStarFilterOf(settings)))
            base += number + " ";
        FiveStarSettings typed = settings;
        typed.typed = base;
        // A null table makes MakeFiveStar start from the typed numbers only, so this result
        // reflects the query followed by the same settings' other tests.
        const auto reference = MakeFiveStar(typed, nullptr);
        QVERIFY(reference.ok());
        QCOMPARE(fast->result.size(), reference->result.size());
        // Equal sizes are checked first so a mismatch reports the counts before the content
        // comparison.
        QVERIFY(fast->result == reference->result);
    }
};

QTEST_APPLESS_MAIN(TestFiveStarMakerDb)
#include "TestFiveStarMakerDb.moc"
