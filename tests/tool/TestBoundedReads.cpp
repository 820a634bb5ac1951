#include "EndlessInput.h"
#include "TestSupport.h"
#include "ToolRun.h"

#include <memory>

using namespace qinglan::tool;

// Every command that reads a file the user names stops at its limit, whatever the file reports.
class TestBoundedReads : public QObject
{
    Q_OBJECT

private slots:
    void endlessFiles_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<bool>("fifo");
        struct Command
        {
            const char* name;
            QStringList before;
            QStringList after;
            int exitCode;
            const char* limit;
        };
        const Command commands[] = {
            {"make 2x --settings", {"make", "2x", "--settings"}, {}, kExitFailed, "16 MB"},
            {"make zx --settings", {"make", "zx", "--settings"}, {}, kExitFailed, "16 MB"},
            {"intersect", {"intersect", "--tolerance", "0"}, {}, kExitBadUsage, "16 MB"},
            {"verify --bets", {"verify", "--positions", "45", "--periods", "10", "--bets"}, {}, kExitBadUsage, "16 MB"},
            {"scheme-test", {"scheme-test"}, {}, kExitBadUsage, "1 MB"},
            {"convert --pane", {"convert", "--pane"}, {"二星_后二_单式6x6_1期_1"}, kExitBadUsage, "16 MB"},
        };
        for (const auto& command : commands) {
            for (const bool fifo : {false, true}) {
                QTest::addRow("%s %s", command.name, fifo ? "a FIFO" : "/dev/zero")
                    << command.before << command.after << command.exitCode << QString(command.limit) << fifo;
            }
        }
    }

    void endlessFiles()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(int, exitCode);
        QFETCH(QString, limit);
        QFETCH(bool, fifo);
        QTemporaryDir dir;
        const EndlessFile endless(dir, fifo);
        const QString path = endless.path();
        ToolRun run;
        const long growth = PeakGrowthMb([&] { run = RunToolWith(before + QStringList{path} + after); });
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, "qinglan-tool: 文件 " + path + " 大于 " + limit + "，已停止读取。\n");
        QVERIFY2(growth < 50, qPrintable(QStringLiteral("%1 MB").arg(growth)));
    }

    // A scheme reply under the size cap that names thousands of five-star plans: refused, with
    // the memory of reading it.
    void schemeReplyOfThousandsOfPlans()
    {
        QTemporaryDir dir;
        QString lines = QStringLiteral("<html><body>\r\n");
        for (int i = 0; i < 5000; ++i)
            lines += QStringLiteral("计划%1（五星_五星_五星1胆_3期_1）第161201034期 [7]\r\n").arg(i);
        const QString path = WriteFile(dir, "reply.html", lines + "</body></html>");
        ToolRun run;
        const long growth = PeakGrowthMb([&] { run = RunToolWith({"scheme-test", path}); });
        QCOMPARE(run.exitCode, kExitFailed);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err,
                 QString("qinglan-tool: 服务器的回复中有 5000 个计划，多于所选的 8 个计划，回复不可用，未计算。\n"));
        QVERIFY2(growth < 50, qPrintable(QStringLiteral("%1 MB").arg(growth)));
    }
};

QTEST_APPLESS_MAIN(TestBoundedReads)
#include "TestBoundedReads.moc"
