#include "EndlessInput.h"
#include "TestSupport.h"
#include "ToolRun.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <future>
#include <memory>
#include <utility>
#include <vector>

using namespace qinglan::tool;

namespace {

// Every command that reads a file the user names, with the arguments around the file's path and
// the limit it reads to.
struct FileCommand
{
    const char* name;
    QStringList before;
    QStringList after;
    const char* limit;
};

const FileCommand kFileCommands[] = {
    {"make 2x --settings", {"make", "2x", "--settings"}, {}, "16 MB"},
    {"make 3x --settings", {"make", "3x", "--settings"}, {}, "16 MB"},
    {"make 4x --settings", {"make", "4x", "--settings"}, {}, "16 MB"},
    {"make 5x --settings", {"make", "5x", "--settings"}, {}, "16 MB"},
    {"make zx --settings", {"make", "zx", "--settings"}, {}, "16 MB"},
    {"backtest --settings", {"backtest", "3x", "--settings"}, {"--periods", "5"}, "16 MB"},
    {"intersect", {"intersect", "--tolerance", "0"}, {}, "16 MB"},
    {"verify --bets", {"verify", "--positions", "45", "--periods", "10", "--bets"}, {}, "16 MB"},
    {"scheme-test", {"scheme-test"}, {}, "1 MB"},
    {"convert --pane", {"convert", "--pane"}, {"二星_后二_单式6x6_1期_1"}, "16 MB"},
};

} // namespace

// Every command that reads a file reads only a regular file, stops at its limit, and a file it
// refuses ends every command alike: exit code 1, the reason on stderr (2 is for bad arguments).
class TestBoundedReads : public QObject
{
    Q_OBJECT

private slots:
    // What is not a regular file is refused before it is read, by every command alike and at
    // once, whatever is on the other side. Each run has 5 s: a command that waits fails the check.
    void oddFiles_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("kind");
        const FileCommand importHistory{"import-history", {"import-history"}, {}, "64 MB"};
        std::vector<FileCommand> commands(std::begin(kFileCommands), std::end(kFileCommands));
        commands.push_back(importHistory);
        for (const auto& command : commands) {
            for (const char* kind : {"/dev/zero", "endless FIFO", "silent writer"})
                QTest::addRow("%s, %s", command.name, kind) << command.before << command.after << QString(kind);
        }
    }

    void oddFiles()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QString, kind);
        QTemporaryDir dir;
        std::unique_ptr<EndlessFifo> endless;
        int writer = -1;
        QString path = "/dev/zero";
        if (kind == "endless FIFO") {
            endless = std::make_unique<EndlessFifo>(dir);
            path = endless->path();
        } else if (kind == "silent writer") {
            path = dir.filePath("silent.fifo");
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            // Open for reading and writing: a writer exists that never writes.
            writer = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
            QVERIFY(writer >= 0);
        }
        const QStringList args = before + QStringList{path} + after + QStringList{"--data-dir", dir.path()}
                                     .mid(before.first() == "backtest" || before.first() == "import-history" ? 0 : 2);
        auto running = std::async(std::launch::async, [args] { return RunToolWith(args); });
        const bool ended = running.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        if (!ended) {
            // Lets the waiting command go (no writer left: it reads the end), so that the failure
            // is reported instead of hanging.
            if (writer >= 0)
                ::close(std::exchange(writer, -1));
            endless.reset();
        }
        if (writer >= 0)
            ::close(writer);
        QVERIFY2(ended, "the command waited for what is on the other side of the file");
        const ToolRun run = running.get();
        QCOMPARE(run.exitCode, kExitFailed);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, "qinglan-tool: 不是普通文件：" + path + "\n");
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("limit");
        for (const auto& command : kFileCommands) {
            for (const char* kind : {"missing", "a folder", "over the limit"})
                QTest::addRow("%s, %s", command.name, kind)
                    << command.before << command.after << QString(kind) << QString(command.limit);
        }
    }

    void refusedFiles()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QString, kind);
        QFETCH(QString, limit);
        QTemporaryDir dir;
        QString path = dir.filePath("input");
        QString reason;
        if (kind == "missing") {
            reason = "无法读取文件 " + path + "：文件不存在。";
        } else if (kind == "a folder") {
            QVERIFY(QDir(dir.path()).mkdir("input"));
            reason = "无法读取文件 " + path + "：这是一个文件夹，不是文件。";
        } else {
            // One byte past the limit, without writing it: the size alone refuses the file.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const qint64 bytes = (limit == "1 MB" ? 1 : 16) * 1024 * 1024 + 1;
            QVERIFY(file.resize(bytes));
            reason = "文件 " + path + " 大于 " + limit + "，已停止读取。";
        }
        const auto run = RunToolWith(before + QStringList{path} + after + QStringList{"--data-dir", dir.path()}
                                         .mid(before.first() == "backtest" ? 0 : 2));
        QCOMPARE(run.exitCode, kExitFailed);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, "qinglan-tool: " + reason + "\n");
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
