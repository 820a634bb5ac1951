#include "AllocationCount.h"
#include "draws/TrendChart.h"

#include <QtTest>
#include <cstdio>
#include <random>

using namespace qinglan;

namespace {

// A made-up history handed over oldest first, one draw at a time, as the store's cursor does:
// made as it is read, so that the source itself holds nothing.
class MadeUpHistory : public DrawCursor
{
public:
    explicit MadeUpHistory(int draws) : m_draws(draws) {}
    bool next(HistoryDraw& draw) override
    {
        if (m_handed == m_draws)
            return false;
        char period[16];
        std::snprintf(period, sizeof period, "%06d%03d", 161201 + m_handed / 120, m_handed % 120 + 1);
        draw.period = period;
        if (m_handed % 997 == 996) {
            draw.number = "——";
        } else {
            char number[8];
            std::snprintf(number, sizeof number, "%05d", m_digits(m_random));
            draw.number = number;
        }
        ++m_handed;
        return true;
    }

private:
    int m_draws;
    int m_handed = 0;
    std::mt19937 m_random{11};
    std::uniform_int_distribution<int> m_digits{0, 99999};
};

const std::vector<TrendKind> kAllKinds = {TrendKind::Digit, TrendKind::BigSmall, TrendKind::OddEven,
                                          TrendKind::Road};

} // namespace

class TestTrendHistoryWalk : public QObject
{
    Q_OBJECT

private slots:
    // Walking a history forty times longer holds no more: what the walk keeps is the rows shown
    // and a count per kind, position and column, never the draws before them.
    void onlyTheShownRowsAreHeld_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("30 rows") << 30;
        QTest::newRow("5000 rows") << kMostTrendRows;
    }
    void onlyTheShownRowsAreHeld()
    {
        QFETCH(int, rows);
        const auto peakFor = [&](int draws) {
            std::optional<TrendTables> built;
            const long long peak = allocation_count::PeakGrowthBytes([&] {
                MadeUpHistory history(draws);
                built = BuildTrendTables(history, rows, kAllKinds);
            });
            if (!built || built->storedDraws != static_cast<std::size_t>(draws))
                qFatal("the walk did not read every draw");
            return peak;
        };
        const long long shownOnly = peakFor(rows);
        const long long longHistory = peakFor(200000);
        QVERIFY2(longHistory - shownOnly <= 64 * 1024,
                 qPrintable(QStringLiteral("%1 bytes over %2").arg(longHistory - shownOnly).arg(shownOnly)));
    }

    // A row's omissions do not depend on how many rows are shown: the newest rows of a short
    // chart, whose older draws were counted and dropped, hold what the same rows hold in a chart
    // of every stored draw, each kind.
    void droppedDrawsStillCount_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("draws");
        QTest::newRow("fewer stored than shown") << 100 << 40;
        QTest::newRow("as many") << 37 << 37;
        QTest::newRow("many more") << 30 << 4999;
        QTest::newRow("one row") << 1 << 2000;
    }
    void droppedDrawsStillCount()
    {
        QFETCH(int, rows);
        QFETCH(int, draws);
        MadeUpHistory everyRow(draws);
        const auto whole = BuildTrendTables(everyRow, kMostTrendRows, kAllKinds);
        MadeUpHistory history(draws);
        const auto built = BuildTrendTables(history, rows, kAllKinds);
        QVERIFY(whole && built);
        QCOMPARE(built->storedDraws, static_cast<std::size_t>(draws));
        QCOMPARE(built->tables.size(), kAllKinds.size());
        for (std::size_t k = 0; k < kAllKinds.size(); ++k) {
            const TrendTable& all = whole->tables[k];
            const TrendTable& shown = built->tables[k];
            QCOMPARE(all.rows.size(), static_cast<std::size_t>(draws));
            QCOMPARE(shown.rows.size(), static_cast<std::size_t>(std::min(rows, draws)));
            const std::size_t cells = static_cast<std::size_t>(kTrendPositions) * all.columns;
            const std::size_t skipped = all.rows.size() - shown.rows.size();
            for (std::size_t row = 0; row < shown.rows.size(); ++row) {
                QCOMPARE(shown.rows[row].period, all.rows[skipped + row].period);
                QCOMPARE(shown.rows[row].number, all.rows[skipped + row].number);
                for (std::size_t cell = 0; cell < cells; ++cell) {
                    QCOMPARE(shown.omissions[row * cells + cell], all.omissions[(skipped + row) * cells + cell]);
                    QCOMPARE(shown.sinceOldest[row * cells + cell], all.sinceOldest[(skipped + row) * cells + cell]);
                }
            }
        }
    }

    // A walk told to stop hands back nothing.
    void stopsWhenAsked()
    {
        MadeUpHistory history(100000);
        int asked = 0;
        const auto built = BuildTrendTables(history, 30, {TrendKind::Digit}, [&] { return ++asked < 3; });
        QVERIFY(!built);
        QCOMPARE(asked, 3);
    }
};

QTEST_APPLESS_MAIN(TestTrendHistoryWalk)
#include "TestTrendHistoryWalk.moc"
