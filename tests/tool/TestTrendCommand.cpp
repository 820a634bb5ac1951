// qinglan-tool trend on a data folder holding the hand-worked history: the CSV byte for byte, every
// position, the defaults, the text for reading, and what it refuses.
#include "ConfigDb.h"
#include "HistoryFixture.h"
#include "TestSupport.h"
#include "ToolRun.h"
#include "TrendFixture.h"

#include <QDir>
#include <QTemporaryDir>

using namespace qinglan;

namespace {

// A data folder whose Config.db holds the fixture's draws.
void StoreFixture(const QTemporaryDir& dir)
{
    // All draws share the fixture date, and serials count from 1 in the fixture's order, so the
    // stored history keeps the fixture's row order.
    std::vector<DrawRecord> draws;
    int serial = 1;
    for (const auto& [period, number] : kTrendFixtureDraws)
        draws.push_back({std::string(kTrendFixtureDate), std::string(period), std::string(number), serial++});
    StoreHistory(s(dir.filePath("Config.db")), draws);
}

// Which of 万's digits each column of a position stands for in the fixture.
int FixtureWanDigit(int position, int column)
{
    // Returns the column of the first position's omission table that a column of another position
    // must match; position 1, or any other value, maps each column to itself.
    switch (position) {
    case 2:
        return (column + 7) % 10; // 千 = 万 + 3
    case 3:
        return (column + 5) % 10; // 百 = 万 + 5
    case 4:
        // Multiplying by 3 undoes multiplying by 7 modulo 10, since 7 × 3 = 21; for example,
        // column 3 gives 9, and 7 × 9 = 63 ends in 3.
        return column * 3 % 10; // 十 = 万 × 7
    case 5:
        // Column c is checked against digit 9 - c, so column 0 matches the first position's column
        // 9.
        return 9 - column; // 个 = 9 - 万
    default:
        return column;
    }
}

} // namespace

class TestTrendCommand : public QObject
{
    Q_OBJECT

private slots:
    // Both rows must give the identical CSV, so with no options the command must behave as
    // position 1 over 30 periods.
    void csvMatchesTheHandWorkedChart_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("given") << QStringList{"--position", "1", "--periods", "30", "--csv"};
        QTest::newRow("defaults") << QStringList{"--csv"};
    }
    void csvMatchesTheHandWorkedChart()
    {
        QFETCH(QStringList, options);
        QTemporaryDir dir;
        StoreFixture(dir);
        const auto run = RunToolWith(QStringList{"trend", "--data-dir", dir.path()} + options);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        // The whole output is compared, so headers, separators, number formatting and line endings
        // must all match the fixture.
        QCOMPARE(run.out, q(kTrendFixtureCsv));
    }

    // The other positions hold 万's omissions in their own column order.
    void everyPosition_data()
    {
        QTest::addColumn<int>("position");
        for (int position = 1; position <= 5; ++position)
            QTest::newRow(qPrintable(QString::number(position))) << position;
    }
    void everyPosition()
    {
        QFETCH(int, position);
        QTemporaryDir dir;
        StoreFixture(dir);
        const auto run = RunToolWith(
            {"trend", "--position", QString::number(position), "--csv", "--data-dir", dir.path()});
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        // One header line, one line per fixture row, then four summary lines; the third of those
        // (index 1 + rows + 2) holds the largest omissions checked below.
        QCOMPARE(lines.size(), 1 + kTrendFixtureRows + 4);
        for (int row = 0; row < kTrendFixtureRows; ++row) {
            const QStringList cells = lines[row + 1].split(',');
            // Two leading cells come before the ten digit columns, hence the offset of 2 when
            // indexing cells.
            QCOMPARE(cells.size(), 12);
            for (int column = 0; column < 10; ++column) {
                const int expected =
                    kTrendFixtureOmissions[std::size_t(row)][std::size_t(FixtureWanDigit(position, column))];
                // A negative expected value in the fixture stands for an empty cell.
                QCOMPARE(cells[column + 2], expected < 0 ? QString() : QString::number(expected));
            }
        }
        const QStringList largest = lines[1 + kTrendFixtureRows + 2].split(',');
        for (int column = 0; column < 10; ++column)
            QCOMPARE(largest[column + 2],
                     QString::number(kTrendFixtureLargest[std::size_t(FixtureWanDigit(position, column))]));
    }

    // "all" shows every stored draw; the text for reading marks what counts from the oldest draw.
    void allRowsForReading()
    {
        QTemporaryDir dir;
        StoreFixture(dir);
        const auto run = RunToolWith({"trend", "--periods", "all", "--data-dir", dir.path()});
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        // With "all", 40 draw rows appear between the header and the four summary lines.
        QCOMPARE(lines.size(), 1 + 40 + 4);
        // The oldest draw's number starts with 0, so column 0 shows 0, and every other column
        // shows "1+" because its count starts at this first draw.
        QCOMPARE(
            lines[1].split(' ', Qt::SkipEmptyParts),
            (QStringList{"190417001", "03509", "0", "1+", "1+", "1+", "1+", "1+", "1+", "1+", "1+", "1+"}));
        // In the newest row, 39+ in column 9 means that digit never occurred in the 40 draws, so
        // the count runs back to the oldest draw.
        QCOMPARE(lines[40].split(' ', Qt::SkipEmptyParts),
                 (QStringList{"190417040", "03509", "0", "9", "7", "6", "5", "11", "4", "1", "31", "39+"}));
        // Index 42 is the second summary line; only its label and the first column's value are
        // checked.
        QCOMPARE(lines[42].split(' ', Qt::SkipEmptyParts).mid(0, 2), (QStringList{"平均遗漏", "4.0"}));
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown option") << QStringList{"--kind", "digit"} << "trend 没有选项 '--kind'";
        // Most rows give only the start of the message, since badArguments matches with
        // startsWith.
        QTest::newRow("no periods") << QStringList{"--periods", "0"}
                                    << "--periods 应为1 到 5000 的期数或 all，而不是 '0'";
        QTest::newRow("too many periods") << QStringList{"--periods", "5001"} << "--periods 应为";
        QTest::newRow("periods not a number") << QStringList{"--periods", "30x"} << "--periods 应为";
        QTest::newRow("periods missing") << QStringList{"--periods"} << "--periods 后面缺少值";
        QTest::newRow("position 0") << QStringList{"--position", "0"}
                                    << "--position 应为位置 1（万）到 5（个）";
        QTest::newRow("position 6") << QStringList{"--position", "6"} << "--position 应为";
        QTest::newRow("position by name") << QStringList{"--position", "万"} << "--position 应为";
        QTest::newRow("data folder missing") << QStringList{"--data-dir"} << "--data-dir 后面缺少值";
        QTest::newRow("a stray word") << QStringList{"30"} << "trend 没有选项 '30'";
    }
    void badArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QTemporaryDir dir;
        StoreFixture(dir);
        QStringList all{"trend"};
        // The "data folder missing" row must end with a bare --data-dir, so the test's own folder
        // option is left out for it.
        if (args != QStringList{"--data-dir"})
            all << "--data-dir" << dir.path();
        const auto run = RunToolWith(all + args);
        // Argument errors exit with 2, whereas unreadableStore expects 1, and they must print
        // nothing on stdout and exactly one line on stderr.
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.startsWith("qinglan-tool: " + message), qPrintable(run.err));
        QCOMPARE(run.err.count('\n'), 1);
    }

    void unreadableStore_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("no database") << "missing";
        QTest::newRow("not a database") << "garbage";
        QTest::newRow("a folder") << "folder";
    }
    void unreadableStore()
    {
        QFETCH(QString, what);
        QTemporaryDir dir;
        // "missing" leaves the folder empty, "garbage" fills Config.db with 4096 'x' bytes, and
        // "folder" puts a directory in its place; each must fail with exit code 1.
        if (what == "garbage")
            WriteFile(dir, "Config.db", QString(4096, 'x'));
        else if (what == "folder")
            QDir(dir.path()).mkdir("Config.db");
        const auto run = RunToolWith({"trend", "--data-dir", dir.path()});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.startsWith("qinglan-tool: "), qPrintable(run.err));
    }
};

QTEST_APPLESS_MAIN(TestTrendCommand)
#include "TestTrendCommand.moc"
