// qinglan-tool run as its own process on the data folder of a running program, as a user does
// from a terminal while Qinglan is open.
#include "DataFolderLock.h"
#include "HistoryFixture.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "ToolFiles.h"

#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qinglan;

namespace {

// The periods `qinglan-tool verify` reports it checked, or -1 when it failed.
int PeriodsTheToolSees(const QTemporaryDir& dir, const QString& bets)
{
    QProcess tool;
    tool.start(QStringLiteral(QINGLAN_BUILD_DIR "/qinglan-tool"),
               {"verify", "--positions", "12345", "--periods", "5000", "--bets", bets, "--data-dir", dir.path()});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0) {
        qWarning() << "qinglan-tool:" << tool.readAllStandardError();
        return -1;
    }
    const auto match = QRegularExpression("共验证 (\\d+) 期").match(QString::fromUtf8(tool.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// What happens in a program when any part of it opens and closes a file that SQLite holds
// locked (a file dialog guessing a file's type, say): the process loses every POSIX lock on it.
void OpenAndClose(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    QVERIFY2(fd >= 0, qPrintable(path));
    ::close(fd);
}

} // namespace

class TestToolBesideProgram : public QObject
{
    Q_OBJECT

private slots:
    // The program holds the folder and its database; its locks are lost as in the fault above.
    // The tool reads, and must neither take the program's log away nor miss what is written later.
    void readingKeepsTheLogOfARunningProgram()
    {
        QTemporaryDir dir;
        QLockFile folder(dir.filePath(kDataFolderLockName));
        QVERIFY(folder.tryLock(0));
        const QString bets = WriteFile(dir, "bets.txt", "12345");
        const auto history = MakeHistory(240);
        ConfigDb program(s(dir.filePath("Config.db")));
        StoreHistory(program, {history.begin(), history.begin() + 120});
        OpenAndClose(dir.filePath("Config.db"));
        OpenAndClose(dir.filePath("Config.db-shm"));

        QCOMPARE(PeriodsTheToolSees(dir, bets), 120);
        QVERIFY2(QFile::exists(dir.filePath("Config.db-wal")), "the tool removed the program's log");

        // Stored after the tool ran: in the log the program still writes, which the tool must read.
        StoreHistory(program, {history.begin() + 120, history.end()});
        QCOMPARE(PeriodsTheToolSees(dir, bets), 240);
    }

    void writingWaitsForTheProgram_data()
    {
        QTest::addColumn<QString>("lockFile");
        QTest::addColumn<bool>("refused");
        QTest::newRow("no program") << "none" << false;
        QTest::newRow("program running") << "held" << true;
        QTest::newRow("lock left by a program that ended") << "stale" << false;
        QTest::newRow("a pipe in the lock's place") << "fifo" << false;
    }
    void writingWaitsForTheProgram()
    {
        QFETCH(QString, lockFile);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        const QString path = dir.filePath(kDataFolderLockName);
        QLockFile program(path);
        if (lockFile == "held")
            QVERIFY(program.tryLock(0));
        else if (lockFile == "stale")
            WriteFile(dir, kDataFolderLockName, "4194303\nqinglan\nhost\n");
        else if (lockFile == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

        const auto refusal = tool::RefuseWriteWhileRunning(s(dir.path()));
        QCOMPARE(refusal.has_value(), refused);
        if (refused) {
            QVERIFY(q(*refusal).startsWith("青岚正在运行"));
            QVERIFY(q(*refusal).contains(dir.path()));
            program.unlock();
            QVERIFY(!tool::RefuseWriteWhileRunning(s(dir.path())));
        }
    }

    // While a tool writes the history, another writer is told so at once, and a reader still reads
    // (as SQLite shares the store, not unlocked).
    void anotherWriterIsToldAtOnce()
    {
        QTemporaryDir dir;
        StoreHistory(s(dir.filePath("Config.db")), MakeHistory(10));
        const QString bets = WriteFile(dir, "bets.txt", "12345");
        const QString list = WriteFile(dir, "list.txt", "20190417-001,11111\n");
        auto writing = DataFolderHold::take(s(dir.path()), DataFolderHold::Kind::Writing);
        QVERIFY(writing);
        QVERIFY(ToolWritesDataFolder(s(dir.path())));
        QVERIFY(!StoreAtRest(s(dir.path()), s(dir.filePath("Config.db"))));
        QProcess tool;
        tool.start(QStringLiteral(QINGLAN_BUILD_DIR "/qinglan-tool"), {"import-history", list, "--data-dir", dir.path()});
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(tool.readAllStandardError()), QString("qinglan-tool: 另一个程序正在写入开奖历史，请稍后再试。\n"));
        QCOMPARE(PeriodsTheToolSees(dir, bets), 10);
        writing.reset();
        QVERIFY(!ToolWritesDataFolder(s(dir.path())));
        QVERIFY(StoreAtRest(s(dir.path()), s(dir.filePath("Config.db"))));
    }
};

QTEST_GUILESS_MAIN(TestToolBesideProgram)
#include "TestToolBesideProgram.moc"
