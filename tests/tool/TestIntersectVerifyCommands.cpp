/*
 * Drives the tool's intersect and verify commands. intersect takes a --tolerance list and two or
 * more set files, and keeps numbers by how many of the sets lack them. verify checks a bets file
 * against the last --periods draws read from Config.db in --data-dir, then prints one line per
 * draw, newest first, followed by a summary. Failures leave stdout empty and write one stderr
 * line.
 */
#include "HistoryFixture.h"
#include "TestSupport.h"
#include "ToolRun.h"
#include "makers/Verification.h"

#include <QFile>
#include <QTemporaryDir>

using namespace qinglan;
using namespace qinglan::tool;

class TestIntersectVerifyCommands : public QObject
{
    Q_OBJECT

private slots:
    void intersect_data()
    {
        QTest::addColumn<QString>("tolerance");
        QTest::addColumn<QStringList>("sets");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // Spaces, a trailing newline and CRLF all separate numbers alike. 12 is in all three sets,
        // 34 is missing from one, and 56 and 78 are missing from two each. So tolerance 0 keeps
        // 12, 0,1 adds 34, and 2 keeps 56 78.
        const QStringList three = {"12 34 56", "12 34\n", "12\r\n78"};
        QTest::newRow("tolerance 0") << "0" << three << kExitOk << "12\n" << "";
        QTest::newRow("tolerance 0,1") << "0,1" << three << kExitOk << "12 34\n" << "";
        QTest::newRow("tolerance 2") << "2" << three << kExitOk << "56 78\n" << "";
        // A single set is refused before any counting.
        QTest::newRow("one set") << "0" << QStringList{"12 34"} << kExitFailed << ""
                                 << "交集与容错最少需要2个或以上的大底。\n";
        // Five-digit sets are refused; only 2-, 3- and 4-digit numbers are taken.
        QTest::newRow("five digits") << "0" << QStringList{"12345", "12345"} << kExitFailed << ""
                                     << "交集容错只针对2、3、4星。\n";
    }
    void intersect()
    {
        QFETCH(QString, tolerance);
        QFETCH(QStringList, sets);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QTemporaryDir dir;
        QStringList args{"intersect", "--tolerance", tolerance};
        for (int i = 0; i < sets.size(); ++i)
            args << WriteFile(dir, QString("set%1.txt").arg(i), sets[i]);
        const auto run = RunToolWith(args);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out, out);
        QCOMPARE(run.err, err);
    }

    void verifyPrintsTheReport()
    {
        QTemporaryDir dir;
        const auto history = MakeHistory(300);
        StoreHistory(s(dir.filePath("Config.db")), history);
        // Bets may be split by spaces, commas and newlines.
        const QString bets = WriteFile(dir, "bets.txt", "000 111 222,333\n444 555 666 777 888 999 123");
        const auto run = RunToolWith({"verify", "--positions", "345", "--periods", "100", "--bets", bets,
                                      "--data-dir", dir.path()});
        QCOMPARE(run.exitCode, kExitOk);
        QCOMPARE(run.err, QString());
        const QStringList lines = run.out.split('\n');
        // The lines are the 100 draw lines, the summary lines, and an empty last element left by
        // the final newline.
        QCOMPARE(lines.size(), 100 + 6);
        // Newest first: line 1 is the last draw made.
        const auto& newest = history.back();
        // Each draw line starts with a five-digit index, an ideographic space, the period and the
        // draw.
        QVERIFY(lines[0].startsWith(q("00001\u3000" + newest.period + " 开奖号[" + newest.number + "] ")));
        QVERIFY(lines[101].startsWith("共验证 100 期，其中挂 "));
        QVERIFY(lines[103].startsWith("最大连中："));
        QVERIFY(lines[104].startsWith("最大连挂："));
        QCOMPARE(lines[105], QString());
    }

    void verifyFailures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("draws");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        // With no stored draws, verify fails with kEmptyHistoryMessage.
        QTest::newRow("empty history") << QStringList{"--positions", "345"} << 0 << kExitFailed
                                       << q(kEmptyHistoryMessage) + "\n";
        QTest::newRow("no position") << QStringList{"--positions", ""} << 10 << kExitFailed
                                     << q(kNoPositionMessage) + "\n";
        QTest::newRow("bad positions") << QStringList{"--positions", "354"} << 10 << kExitBadUsage << "";
        QTest::newRow("periods not a number") << QStringList{"--positions", "345", "--periods", "1x"} << 10
                                              << kExitBadUsage << "";
        // A missing bets file fails; only the one-line stderr is checked.
        QTest::newRow("missing bets file") << QStringList{"--positions", "345", "--bets", "/nonexistent/bets"}
                                           << 10 << kExitFailed << "";
    }
    void verifyFailures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, draws);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        QTemporaryDir dir;
        StoreHistory(s(dir.filePath("Config.db")), MakeHistory(draws));
        // These are valid defaults, and each row appends options that override them.
        QStringList all{"verify", "--periods", "100", "--bets", WriteFile(dir, "bets.txt", "123"),
                        "--data-dir", dir.path()};
        all << args; // a later option wins
        const auto run = RunToolWith(all);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY(run.out.isEmpty());
        if (!err.isEmpty())
            QCOMPARE(run.err, err);
        // Every failure writes exactly one stderr line.
        QCOMPARE(run.err.count('\n'), 1);
    }

    void verifyWithoutDatabase()
    {
        QTemporaryDir dir;
        // The data folder does not exist.
        const auto run = RunToolWith({"verify", "--positions", "345", "--periods", "100", "--bets",
                                      WriteFile(dir, "bets.txt", "123"), "--data-dir", dir.filePath("nothing")});
        QCOMPARE(run.exitCode, kExitFailed);
        // The message names the database file that could not be found.
        QVERIFY(run.err.contains("Config.db"));
        // Nothing is created where the history was looked for.
        QVERIFY(!QFile::exists(dir.filePath("nothing/Config.db")));
    }
};

QTEST_APPLESS_MAIN(TestIntersectVerifyCommands)
#include "TestIntersectVerifyCommands.moc"
