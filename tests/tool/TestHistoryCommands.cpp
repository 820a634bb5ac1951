// qinglan-tool import-history and export-history: conflicts kept and replaced, bad lines, a
// running program, refused files, the round trip, and a kill inside the import's transaction.
#include "ConfigDb.h"
#include "DataFolderLock.h"
#include "HistoryFixture.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "ToolRun.h"

#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/stat.h>

using namespace qinglan;

namespace {

// The stored history as "period number" texts, oldest first.
QStringList Stored(const QTemporaryDir& dir)
{
    // The database is opened read-only, so checking the folder between runs leaves it as the tool
    // left it.
    ConfigDb db(s(dir.filePath("Config.db")), ConfigDb::ReadOnly{});
    QStringList rows;
    // Each row becomes text such as "190417001 11111", the form the expected lists use.
    for (const auto& row : db.drawsBetween("", ""))
        rows << q(row.period + " " + row.number);
    return rows;
}

// A list of the fixture's draws as a player's file writes it, newest first.
QString ListOf(const std::vector<DrawRecord>& draws)
{
    // The header row comes first, as a saved list file has it.
    QString text = QStringLiteral("期号,开奖号码\n");
    for (auto it = draws.rbegin(); it != draws.rend(); ++it)
        text += "20" + q(it->period).left(6) + "-" + q(it->period).mid(6) + "," + q(it->number) + "\n";
    return text;
}

} // namespace

class TestHistoryCommands : public QObject
{
    Q_OBJECT

private slots:
    // Stored: 190417001 = 11111 and 190417002 = 22222. The file gives 002 with another number,
    // 001 again and a new 003.
    void conflictsKeptOrReplaced_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("tally");
        // Without --replace, the differing 002 keeps 22222 and only 003 is added.
        QTest::newRow("kept") << QStringList() << 0
                              << QStringList{"190417001 11111", "190417002 22222", "190417003 33333"}
                              << "新增 1 期，已存在 1 期，替换 0 期，冲突保留原样 1 期";
        QTest::newRow("replaced") << QStringList{"--replace"} << 0
                                  << QStringList{"190417001 11111", "190417002 99999", "190417003 33333"}
                                  << "新增 1 期，已存在 1 期，替换 1 期，冲突保留原样 0 期";
        // --check reports with 可 wording and writes nothing, even when --replace is given.
        QTest::newRow("checked only") << QStringList{"--check", "--replace"} << 0
                                      << QStringList{"190417001 11111", "190417002 22222"}
                                      << "可新增 1 期，已存在 1 期，可替换 0 期，冲突保留原样 1 期";
    }
    void conflictsKeptOrReplaced()
    {
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QStringList, stored);
        QFETCH(QString, tally);
        QTemporaryDir dir;
        {
            // The inner scope ends this ConfigDb before the tool runs.
            ConfigDb db(s(dir.filePath("Config.db")));
            db.replaceDay("2019-04-17", {{"2019-04-17", "190417001", "11111", 1}, {"2019-04-17", "190417002", "22222", 2}});
        }
        // Against the two stored draws, 001 matches, 002 conflicts with 99999 and 003 is new.
        const QString file = WriteFile(dir, "list.txt", "20190417-001,11111\n20190417-002,99999\n20190417-003,33333\n");
        const auto run = RunToolWith(QStringList{"import-history", file, "--data-dir", dir.path()} + options);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.out.contains(tally), qPrintable(run.out));
        // When the conflict is kept, or only checked, the report names it as period, stored
        // number, file number.
        if (!options.contains("--replace") || options.contains("--check"))
            QVERIFY2(run.out.contains("20190417-002，22222，99999"), qPrintable(run.out));
        // The database must hold exactly the rows the case expects, oldest first.
        QCOMPARE(Stored(dir), stored);
    }

    // Nothing is written while a line is bad, unless the bad lines are skipped.
    void badLinesWriteNothingUnlessSkipped()
    {
        QTemporaryDir dir;
        StoreHistory(s(dir.filePath("Config.db")), MakeHistory(3));
        const QStringList before = Stored(dir);
        const QString file = WriteFile(dir, "list.txt", "20190417-001,11111\n20190417-002,2222\n");
        auto run = RunToolWith({"import-history", file, "--data-dir", dir.path()});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("第 2 行：开奖号不是五位数字"), qPrintable(run.err));
        // The good first line was not stored either.
        QCOMPARE(Stored(dir), before);

        // With --skip-bad the good line is stored and the one bad line is reported as skipped.
        run = RunToolWith({"import-history", file, "--skip-bad", "--data-dir", dir.path()});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("新增 1 期") && run.out.contains("跳过有误的 1 行"), qPrintable(run.out));
        QCOMPARE(Stored(dir).size(), before.size() + 1);
    }

    // A file with nothing that can be stored fails, whatever the options, and nothing is written;
    // a draw not drawn yet is never stored.
    void nothingStoredFromWhatCannotBe_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        QTest::addColumn<int>("added");
        // In each row, "says" is looked for in stdout and stderr together, and "added" is how many
        // rows the history gains.
        QTest::newRow("an empty file") << QByteArray() << QStringList() << 1 << "文件中没有找到开奖号：" << 0;
        QTest::newRow("an empty file, checked") << QByteArray() << QStringList{"--check"} << 1
                                                << "文件中没有找到开奖号：" << 0;
        QTest::newRow("a JSON reply without records") << QByteArray("{\"data\":[]}") << QStringList() << 1
                                                      << "文件中没有找到开奖号：" << 0;
        QTest::newRow("every line bad, skipped") << QByteArray("20190417-001,1111\n20190417-002\n")
                                                 << QStringList{"--skip-bad"} << 1 << "中没有可以导入的奖号：2 行都有误" << 0;
        // The 2099 period is not drawn yet, so the line counts as bad and, without --skip-bad,
        // stops the import.
        QTest::newRow("a period still to come") << QByteArray("20190417-001,11111\n20991231-001,12345\n")
                                                << QStringList() << 1 << "第 2 行：第 991231001 期尚未开奖" << 0;
        QTest::newRow("a period still to come, skipped")
            << QByteArray("20190417-001,11111\n20991231-001,12345\n") << QStringList{"--skip-bad"} << 0
            << "新增 1 期" << 1;
        // A service reply with "expect" and "opencode" fields is read as two draws.
        QTest::newRow("a results service's JSON")
            << QByteArray("{\"data\":[{\"expect\":\"20190417001\",\"opencode\":\"1,1,1,1,1\"},"
                          "{\"expect\":\"20190417002\",\"opencode\":\"2,2,2,2,2\"}]}")
            << QStringList() << 0 << "新增 2 期" << 2;
    }
    void nothingStoredFromWhatCannotBe()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        QFETCH(int, added);
        QTemporaryDir dir;
        // Three draws are stored first, so a failing import can be seen to leave them untouched.
        StoreHistory(s(dir.filePath("Config.db")), MakeHistory(3));
        const QStringList before = Stored(dir);
        QFile file(dir.filePath("list.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        const auto run = RunToolWith(QStringList{"import-history", file.fileName(), "--data-dir", dir.path()} + options);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2((run.out + run.err).contains(says), qPrintable(run.out + run.err));
        QCOMPARE(Stored(dir).size(), before.size() + added);
        // The future period must never reach the database, whether skipped or not.
        for (const QString& row : Stored(dir))
            QVERIFY2(!row.startsWith("991231"), qPrintable(row));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("exitCode");
        // Every refusal exits 1, except an unknown option, which is a usage error and exits 2.
        QTest::newRow("program running") << "running" << 1;
        QTest::newRow("a folder as the file") << "folder" << 1;
        QTest::newRow("a missing file") << "missing" << 1;
        QTest::newRow("no text") << "binary" << 1;
        QTest::newRow("unknown option") << "option" << 2;
    }
    void refusals()
    {
        QFETCH(QString, what);
        QFETCH(int, exitCode);
        QTemporaryDir dir;
        StoreHistory(s(dir.filePath("Config.db")), MakeHistory(3));
        const QStringList before = Stored(dir);
        QString file = WriteFile(dir, "list.txt", "20190417-001,11111\n");
        // The lock file in the data folder is the one a running program holds; it is only taken in
        // the "running" case.
        QLockFile program(dir.filePath(kDataFolderLockName));
        QStringList args{"import-history", file, "--data-dir", dir.path()};
        // tryLock(0) takes the lock at once, so the tool finds the folder in use.
        if (what == "running")
            QVERIFY(program.tryLock(0));
        else if (what == "folder")
            args[1] = dir.path();
        else if (what == "missing")
            args[1] = dir.filePath("none.txt");
        else if (what == "binary")
            args[1] = WriteFile(dir, "binary.txt", QString::fromLatin1("\xFF\xFF"));
        else
            args << "--later";
        // The file is rewritten through QFile so its bytes do not pass through QString, which
        // gives it content that is not text.
        if (what == "binary") {
            QFile raw(args[1]);
            QVERIFY(raw.open(QIODevice::WriteOnly));
            raw.write("\xFF\xFF\x80");
        }
        const auto run = RunToolWith(args);
        QCOMPARE(run.exitCode, exitCode);
        // Every refusal explains itself on stderr.
        QVERIFY(!run.err.isEmpty());
        // When the program is running, the message names the import it refuses.
        if (what == "running")
            QVERIFY2(run.err.contains("导入奖号"), qPrintable(run.err));
        // No refusal may change the history.
        QCOMPARE(Stored(dir), before);
    }

    // import → export → import into an empty folder → export: the same bytes.
    void roundTripGivesTheSameBytes()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        // 250 draws from the fixture; the export's first line shows the oldest is period
        // 161201001.
        const auto history = MakeHistory(250);
        // The list is written newest first, while the export comes out oldest first.
        const QString list = WriteFile(first, "list.txt", ListOf(history));
        QCOMPARE(RunToolWith({"import-history", list, "--data-dir", first.path()}).exitCode, 0);
        const auto exported = RunToolWith({"export-history", "--data-dir", first.path()});
        QCOMPARE(exported.exitCode, 0);
        // The export's header is "period,draw" and its first row is the oldest draw.
        QVERIFY(exported.out.startsWith("period,draw\n20161201-001," + q(history.front().number) + "\n"));
        // 251 newlines means the header plus the 250 draws.
        QCOMPARE(exported.out.count('\n'), 251);

        // The export itself is fed back as an import file, so its own format must be readable.
        const QString again = WriteFile(second, "export.csv", exported.out);
        QCOMPARE(RunToolWith({"import-history", again, "--data-dir", second.path()}).exitCode, 0);
        const auto reexported = RunToolWith({"export-history", "--data-dir", second.path()});
        // The two exports are compared as UTF-8 bytes, not just as text.
        QCOMPARE(reexported.out.toUtf8(), exported.out.toUtf8());

        const auto oneDay = RunToolWith({"export-history", "--from", "2016-12-02", "--to", "2016-12-02", "--data-dir",
                                         second.path()});
        // One day gives the header plus 120 rows, so the fixture holds 120 draws for 2016-12-02.
        QCOMPARE(oneDay.out.count('\n'), 121);
        // Month 13 is a usage error and exits 2.
        QCOMPARE(RunToolWith({"export-history", "--from", "2016-13-01", "--data-dir", second.path()}).exitCode, 2);
    }

    // The tool killed while its transaction is open: the history is as it was, and sound.
    void killInTheTransactionLeavesTheHistory()
    {
        QTemporaryDir dir;
        const auto history = MakeHistory(6000);
        // Only the first 120 draws are stored and the other 5880 go in the list, so the
        // transaction has much to write when it is killed.
        StoreHistory(s(dir.filePath("Config.db")), {history.begin(), history.begin() + 120});
        const QStringList before = Stored(dir);
        const QString list = WriteFile(dir, "list.txt", ListOf({history.begin() + 120, history.end()}));

        QProcess tool;
        auto environment = QProcessEnvironment::systemEnvironment();
        // The test relies on this variable making the tool report "import stalled" while its
        // transaction is open.
        environment.insert("QINGLAN_TEST_IMPORT_STALL", "1");
        tool.setProcessEnvironment(environment);
        // The tool is started directly, not through RunToolWith, because the process has to be
        // killed while it runs.
        tool.start(QStringLiteral(QINGLAN_BUILD_DIR "/qinglan-tool"),
                   {"import-history", list, "--data-dir", dir.path()});
        tool.setReadChannel(QProcess::StandardError);
        QVERIFY(tool.waitForStarted());
        QByteArray err;
        // Stderr is read until the marker shows up or 30 s pass with nothing to read.
        while (!err.contains("import stalled") && tool.waitForReadyRead(30000))
            err += tool.readAllStandardError();
        // Without the marker, the kill would not land inside the transaction.
        QVERIFY2(err.contains("import stalled"), err.constData());
        ::kill(static_cast<pid_t>(tool.processId()), SIGKILL);
        // SIGKILL gives the tool no chance to clean up, so what is on disk is what it left.
        QVERIFY(tool.waitForFinished(10000));

        // None of the 5880 draws may have been stored by the killed transaction.
        QCOMPARE(Stored(dir), before);
        ConfigDb db(s(dir.filePath("Config.db")));
        // Opened for writing, the database must also pass its integrity check.
        QCOMPARE(db.integrityProblem(), std::string());
    }
};

QTEST_GUILESS_MAIN(TestHistoryCommands)
#include "TestHistoryCommands.moc"
