// Every command of qinglan-tool whose output cannot be written — stdout on a full disk — says so
// and exits 1, instead of reporting success with its result lost.
#include "CheckedOutput.h"
#include "HistoryFixture.h"
#include "TestSupport.h"
#include "ToolRun.h"
#include "text/WriteFailure.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

using namespace qinglan;
using namespace qinglan::tool;

// Each row runs the same command twice. First its output goes to a regular file, proving the
// command succeeds and prints something. Then it goes to /dev/full, where every write fails with
// ENOSPC, and the run must end with exit code 1 and the disk-full message.
class TestFailedOutput : public QObject
{
    Q_OBJECT

private slots:
    // Builds the fixtures once for all rows: a 300-period history in the data folder, and the
    // input files that rows name as "$name".
    void initTestCase()
    {
        QVERIFY(QFile::exists("/dev/full"));
        StoreHistory(s(m_data.filePath("Config.db")), MakeHistory(300));
        WriteFile(m_inputs, "bets.txt", "12 34 56");
        WriteFile(m_inputs, "more.txt", "12 34 78");
        WriteFile(m_inputs, "three.json", R"({"sums": [13], "refill": {"recent": {"periods": 2}}})");
        WriteFile(m_inputs, "list.txt", "20190417-001,11111\n20190417-002,22222\n");
    }

    void fullDiskFails_data()
    {
        QTest::addColumn<QStringList>("args"); // "@" is the data folder, "$name" a file of the inputs
        QTest::newRow("help") << QStringList{"--help"};
        QTest::newRow("classify") << QStringList{"classify", "12345"};
        QTest::newRow("schedule") << QStringList{"schedule", "2016-12-01"};
        QTest::newRow("next-period") << QStringList{"next-period", "161201099"};
        QTest::newRow("convert") << QStringList{"convert", "二星_后二_杀1码_3期_1", "3"};
        QTest::newRow("intersect") << QStringList{"intersect", "--tolerance", "0", "$bets.txt", "$more.txt"};
        QTest::newRow("verify") << QStringList{"verify", "--positions", "45", "--periods", "10",
                                               "--bets", "$bets.txt", "--data-dir", "@"};
        QTest::newRow("make complement") << QStringList{"make", "zx", "--complement", "001"};
        QTest::newRow("make settings") << QStringList{"make", "3x", "--settings", "$three.json"};
        QTest::newRow("backtest") << QStringList{"backtest", "3x", "--settings", "$three.json", "--periods", "20",
                                                 "--data-dir", "@"};
        QTest::newRow("trend") << QStringList{"trend", "--data-dir", "@"};
        QTest::newRow("plan-table") << QStringList{"plan-table", "--prize", "100", "--plan", "翻倍:2"};
        QTest::newRow("plan-table csv") << QStringList{"plan-table", "--prize", "100", "--plan", "翻倍:2", "--csv"};
        QTest::newRow("import-history --check")
            << QStringList{"import-history", "$list.txt", "--check", "--data-dir", "@"};
        QTest::newRow("export-history") << QStringList{"export-history", "--data-dir", "@"};
    }

    void fullDiskFails()
    {
        QFETCH(QStringList, args);
        // The placeholders are replaced in place, so "$bets.txt" becomes the bets.txt inside
        // m_inputs and "@" the data folder's path.
        for (auto& arg : args) {
            if (arg == "@")
                arg = m_data.path();
            else if (arg.startsWith('$'))
                arg = m_inputs.filePath(arg.mid(1));
        }
        // Where the output can be written, the command succeeds and prints something.
        const QString written = m_inputs.filePath("out.txt");
        const auto fine = RunToolProgram(args, written);
        QCOMPARE(fine.exitCode, kExitOk);
        QVERIFY(QFileInfo(written).size() > 0);

        const auto full = RunToolProgram(args, "/dev/full");
        QCOMPARE(full.exitCode, kExitFailed);
        // Only the end of stderr is checked, since text written before the failure may come first.
        QVERIFY2(full.err.endsWith("qinglan-tool: 写入失败：磁盘已满\n"), qPrintable(full.err));
    }

    // Another errno is named in words after the same prefix.
    void otherFailuresNamed()
    {
        // ENOSPC maps to its exact text. EIO gets the same prefix followed by more words, and a
        // wording that differs from EPIPE's.
        QCOMPARE(q(WriteFailureText(ENOSPC)), QString("写入失败：磁盘已满"));
        QVERIFY(q(WriteFailureText(EIO)).startsWith("写入失败："));
        QVERIFY(q(WriteFailureText(EIO)).size() > QString("写入失败：").size());
        QVERIFY(WriteFailureText(EIO) != WriteFailureText(EPIPE));
    }

private:
    // Both folders live as long as the test object, so the files made in initTestCase stay for
    // every row.
    QTemporaryDir m_data;
    QTemporaryDir m_inputs;
};

QTEST_GUILESS_MAIN(TestFailedOutput)
#include "TestFailedOutput.moc"
