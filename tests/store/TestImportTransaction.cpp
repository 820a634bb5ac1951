// The import's one transaction: a full disk or a stop in the middle leaves the history as it was.
#include "ConfigDb.h"
#include "HistoryFixture.h"
#include "TestSupport.h"

#include <QTemporaryDir>

using namespace qinglan;

namespace {

std::vector<ImportedDraw> Draws(int count)
{
    std::vector<ImportedDraw> draws;
    // Draws run 120 to a day: i = 0 gives period 190101001 and i = 120 gives 190102001, all with
    // number 12345.
    for (int i = 0; i < count; ++i)
        draws.push_back({static_cast<std::uint32_t>((190101 + i / 120) * 1000 + i % 120 + 1), 12345});
    return draws;
}

} // namespace

class TestImportTransaction : public QObject
{
    Q_OBJECT

private slots:
    void stopsInTheMiddleLeaveTheHistory_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("disk full") << "full";
        QTest::newRow("stopped by its progress") << "stopped";
    }
    void stopsInTheMiddleLeaveTheHistory()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        ConfigDb db(s(dir.filePath("Config.db")));
        StoreHistory(db, MakeHistory(240));
        const auto before = db.drawsBetween("", "");
        std::size_t handled = 0;
        // In the stopped mode the callback returns false once 5000 draws are done, which ends the
        // import.
        const auto progress = [&](std::size_t done, std::size_t) {
            handled = done;
            return how != "stopped" || done < 5000;
        };
        if (how == "full") {
            auto count = db.db().prepare("PRAGMA page_count");
            QVERIFY(count.step());
            // Allowing 100 pages beyond the current size makes 20000 new rows overflow, so SQLite
            // reports a full database partway through.
            db.db().exec("PRAGMA max_page_count = " + std::to_string(count.integer(0) + 100));
            try {
                db.importDraws(Draws(20000), ConfigDb::ImportMode::KeepConflicts, progress);
                QFAIL("a full disk was not reported");
            } catch (const StoreError& e) {
                QVERIFY2(q(e.what()).contains("磁盘空间已满"), e.what());
            }
        } else {
            QVERIFY(!db.importDraws(Draws(20000), ConfigDb::ImportMode::KeepConflicts, progress));
        }
        // Some progress must have been reported, so the rollback below undid a started import
        // rather than one that never began.
        QVERIFY(handled > 0);
        // Unchanged draws and a count still at 240 show that no part of the import was kept.
        QVERIFY(db.drawsBetween("", "") == before);
        QCOMPARE(db.storedRange().count, std::size_t(240));
    }
};

QTEST_APPLESS_MAIN(TestImportTransaction)
#include "TestImportTransaction.moc"
