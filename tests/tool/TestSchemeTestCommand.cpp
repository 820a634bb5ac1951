#include "TestPaths.h"
#include "TestSupport.h"
#include "ToolRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

using namespace qinglan::tool;

namespace {

// Three two-star plans (12 14 32 34; 12; 11 12 21 22) and one line that names no plan.
const QString kReply = QStringLiteral(QINGLAN_TEST_DATA_DIR "/scheme-reply.html");

} // namespace

class TestSchemeTestCommand : public QObject
{
    Q_OBJECT

private slots:
    void printsTheResultLine_data()
    {
        QTest::addColumn<QStringList>("tolerance");
        QTest::addColumn<QString>("out");
        QTest::newRow("default is 0") << QStringList{} << "12\n";
        QTest::newRow("0") << QStringList{"--tolerance", "0"} << "12\n";
        QTest::newRow("0,2") << QStringList{"--tolerance", "0,2"} << "11 12 14 21 22 32 34\n";
        QTest::newRow("none agree") << QStringList{"--tolerance", "1"} << "\n";
    }

    void printsTheResultLine()
    {
        QFETCH(QStringList, tolerance);
        QFETCH(QString, out);
        const auto run = RunToolWith(QStringList{"scheme-test"} + tolerance + QStringList{kReply});
        QCOMPARE(run.exitCode, kExitOk);
        QCOMPARE(run.out, out);
        // The line that names no plan is reported, not counted.
        QCOMPARE(run.err, QString("qinglan-tool: 第3行没有（玩法）和[号码]，已跳过。\n"));
    }

    void toleranceAfterTheFile()
    {
        QCOMPARE(RunToolWith({"scheme-test", kReply, "--tolerance", "2"}).out, QString("11 14 21 22 32 34\n"));
    }

    // A file that holds no plan's proposal (empty, only lines without （玩法） and [号码], or a pipe
    // nobody writes to) says so and fails: an empty result would read as "no number agreed".
    void fileWithoutProposalsIsRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("skippedLines");
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("blank lines") << QByteArray("\n\n\n") << 0;
        QTest::newRow("no plan line") << QByteArray("<html>服务器忙</html>\n") << 1;
    }
    void fileWithoutProposalsIsRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, skippedLines);
        QTemporaryDir dir;
        const QString path = dir.filePath("reply.html");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        const auto run = RunToolWith({"scheme-test", path});
        QCOMPARE(run.exitCode, kExitFailed);
        QVERIFY(run.out.isEmpty());
        const QStringList lines = run.err.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), skippedLines + 1);
        QCOMPARE(lines.last(),
                 "qinglan-tool: 文件中没有找到方案的推荐号码（每个计划一行，含（玩法）和[号码]）：" + path);
    }

    void fifoNobodyWritesIsRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("reply.fifo");
        QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        // Nobody opens it for writing: refused unread, at once.
        const auto run = RunToolWith({"scheme-test", path});
        QCOMPARE(run.exitCode, kExitFailed);
        QCOMPARE(run.err, "qinglan-tool: 不是普通文件：" + path + "\n");
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no file") << QStringList{"scheme-test"};
        QTest::newRow("two files") << QStringList{"scheme-test", kReply, kReply};
        QTest::newRow("tolerance without values") << QStringList{"scheme-test", kReply, "--tolerance"};
        QTest::newRow("tolerance 5") << QStringList{"scheme-test", "--tolerance", "0,5", kReply};
        QTest::newRow("tolerance word") << QStringList{"scheme-test", "--tolerance", "one", kReply};
        // A missing or unreadable reply file is a refused input (exit code 1), in test_bounded_reads.
    }

    void badArguments()
    {
        QFETCH(QStringList, args);
        const auto run = RunToolWith(args);
        QCOMPARE(run.exitCode, kExitBadUsage);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err.count('\n'), 1);
    }
};

QTEST_APPLESS_MAIN(TestSchemeTestCommand)
#include "TestSchemeTestCommand.moc"
