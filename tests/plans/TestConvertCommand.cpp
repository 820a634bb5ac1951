/*
 * Runs the tool's convert command through RunToolWith and checks its exit code, standard output
 * and standard error. Bets come either from a number text given on the command line or, with
 * --pane, from a fixture file that holds a plan pane. On success the bets are printed on one line.
 * A refused input gives kExitFailed with one error line, and a wrong argument count gives
 * kExitBadUsage. One case writes a 16 MB pane file and uses PeakGrowthMb to measure how much
 * memory the command adds while it refuses the file.
 */
#include "EndlessInput.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "ToolRun.h"

#include <QFile>
#include <QTemporaryDir>

using namespace qinglan::tool;

namespace {

// Builds a fixture path inside the directory passed in as QINGLAN_TEST_DATA_DIR, joining the two
// with a single slash.
QString DataFile(const char* name)
{
    return QString(QINGLAN_TEST_DATA_DIR) + '/' + name;
}

} // namespace

class TestConvertCommand : public QObject
{
    Q_OBJECT

private slots:
    void printsTheBetsOnOneLine()
    {
        // Killing the code 3 in both places leaves 9 × 9 = 81 pairs, from 00 to 99, that contain
        // no 3. So the single line splits on blanks into 81 numbers and holds no '3' anywhere.
        const auto run = RunToolWith({"convert", "二星_后二_杀1码_3期_1", "3"});
        QCOMPARE(run.exitCode, kExitOk);
        QCOMPARE(run.err, QString());
        QVERIFY(run.out.startsWith("00 01 02 04 05 06 07 08 09 10 11 12 14 "));
        QVERIFY(run.out.endsWith(" 97 98 99\n"));
        QCOMPARE(run.out.count('\n'), 1);
        QCOMPARE(run.out.trimmed().split(' ').size(), 81);
        QVERIFY(!run.out.contains('3'));
    }

    void emptyListIsAnEmptyLine()
    {
        // This play with the number text "3" still succeeds, but it yields no bets, so the output
        // is only the newline.
        const auto run = RunToolWith({"convert", "四星_后四_杀1码_3期_1", "3"});
        QCOMPARE(run.exitCode, kExitOk);
        QCOMPARE(run.out, QString("\n"));
    }

    // The fixture has CR LF lines, two waiting lines and two brackets on each: only the last
    // bracket of the first waiting line, "3", may be converted.
    void paneFileConvertsTheWaitingNumbers()
    {
        const auto run = RunToolWith({"convert", "--pane", DataFile("plan-pane.txt"), "二星_后二_杀1码_3期_1"});
        QCOMPARE(run.exitCode, kExitOk);
        QCOMPARE(run.err, QString());
        // The expected output comes from the inline form with "3", so reading the pane is checked
        // against the same conversion rather than against a fixed string.
        QCOMPARE(run.out, RunToolWith({"convert", "二星_后二_杀1码_3期_1", "3"}).out);
    }

    // A pane file at the 16 MB limit whose waiting plan is a multiple of 16 MB: refused with the
    // conversion's own message, having counted the bets first (it took 1.3 GB and 8 s when the
    // text was copied once per place).
    void hugeMultipleInAPaneFileIsRefusedInBoundedMemory()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pane.txt"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray head = QStringLiteral("161201-047期 等待中...(1/3)【").toUtf8();
            const QByteArray tail = QStringLiteral("】\n").toUtf8();
            // The head, then '3' repeated, then the bracket and newline together come to exactly
            // 16 × 1024 × 1024 bytes, so the file sits right at the size limit.
            file.write(head + QByteArray(16 * 1024 * 1024 - head.size() - tail.size(), '3') + tail);
        }
        ToolRun run;
        // run is assigned inside the lambda so that PeakGrowthMb measures only the command itself.
        const long growth = PeakGrowthMb([&] { run = RunToolWith({"convert", "--pane", path, "四星_后四_复式9码_3期_1"}); });
        qInfo("refusing a 16 MB multiple added %ld MB", growth);
        QCOMPARE(run.exitCode, kExitFailed);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err.trimmed(), QString("qinglan-tool: 号码文本会产生超过 1000000 注，无法转换"));
        // The bound is 50 MB against a 16 MB text. QVERIFY2 prints the measured growth when the
        // check fails.
        QVERIFY2(growth < 50, qPrintable(QStringLiteral("%1 MB").arg(growth)));
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("mentions");
        // Each row gives text that the single error line must contain. For the missing file and
        // the folder, that text is the path itself.
        QTest::newRow("too few groups") << QStringList{"convert", "二星_后二_单式6x6_3期_1", "012345"}
                                         << "“单式6x6”需要 2 组以“*”分隔的号码，号码文本“012345”只有 1 组";
        QTest::newRow("short play name") << QStringList{"convert", "二星_杀1码", "3"} << "二星_杀1码";
        QTest::newRow("pane without 】")
            << QStringList{"convert", "--pane", DataFile("plan-pane-unclosed.txt"), "二星_后二_杀1码_3期_1"}
            << "】";
        // A pane file that cannot be read is a refused input, not a bad argument.
        QTest::newRow("missing pane file")
            << QStringList{"convert", "--pane", DataFile("no-such-pane.txt"), "二星_后二_杀1码_3期_1"}
            << "no-such-pane.txt";
        QTest::newRow("pane is a folder")
            << QStringList{"convert", "--pane", QString(QINGLAN_TEST_DATA_DIR), "二星_后二_杀1码_3期_1"}
            << QString(QINGLAN_TEST_DATA_DIR);
    }

    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, mentions);
        const auto run = RunToolWith(args);
        QCOMPARE(run.exitCode, kExitFailed);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.contains(mentions), qPrintable(run.err));
        // Every failure must leave stdout empty and write exactly one line to stderr.
        QCOMPARE(run.err.count('\n'), 1);
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList{"convert"};
        QTest::newRow("play name only") << QStringList{"convert", "二星_后二_杀1码_3期_1"};
        QTest::newRow("three arguments") << QStringList{"convert", "二星_后二_杀1码_3期_1", "3", "4"};
        // --pane with a file but no play name counts as a wrong argument count, not as a refused
        // input.
        QTest::newRow("pane without play name")
            << QStringList{"convert", "--pane", DataFile("plan-pane.txt")};
    }

    void badArguments()
    {
        QFETCH(QStringList, args);
        const auto run = RunToolWith(args);
        QCOMPARE(run.exitCode, kExitBadUsage);
        QCOMPARE(run.out, QString());
        // A usage error also writes exactly one line, and that line begins with the tool name.
        QVERIFY(run.err.startsWith("qinglan-tool: "));
        QCOMPARE(run.err.count('\n'), 1);
    }
};

QTEST_APPLESS_MAIN(TestConvertCommand)
#include "TestConvertCommand.moc"
